// The logo dialog: it starts from the settings (the sample logo while none
// is set), keeps the transparency within 0..80 whatever is typed, offers
// only Bottom when the options force it, shows the options button for
// pictures only, takes a logo chosen in the library browser, and stores
// everything on OK and nothing on Cancel.

#include "ui/logodlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/settings.h"
#include "fakepickerdialogs.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "ui/combobox.h"
#include "ui/previewwnd.h"
#include "ui/slider.h"

namespace {

// setText() alone does not emit editingFinished(), which Qt sends when the user presses Return or
// leaves the field, so the signal is sent by hand to run whatever the dialog does at that point.
void TypeAndLeave(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->editingFinished();
}

// setCurrentIndex() reports an index change but not activated(), which Qt keeps for a choice made
// by the user. Sending it here also covers choosing the row that is already current, as the
// bottom-only test does with row 0.
void Choose(ComboBox* list, int index) {
  list->setCurrentIndex(index);
  emit list->activated(index);
}

class LogoDlgTest : public testing::Test {
 protected:
  LogoDlgTest() {
    // The counter outlives the single test, so each fixture built in this process gets a profile
    // name of its own ("... 1", "... 2") and does not start from what an earlier test stored.
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    platform::SetProfileName(QStringLiteral("Hortane Logo Test %1").arg(++run));
  }
  // The destructor body runs before the members go, so the profile name is put back while app
  // still exists.
  ~LogoDlgTest() override { platform::SetProfileName(previousProfile_); }

  void WriteOptions(const QString& text) {
    // The file name is joined on without a separator, so the program folder has to end with one.
    // The file is closed and flushed when this function returns. A failed ASSERT leaves only this
    // helper, not the test that called it.
    QFile file(app.ProgramFolder() + QStringLiteral("options.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }

  FakeApp app;

 private:
  QString previousProfile_;
};

TEST_F(LogoDlgTest, OpensOnTheSampleLogoAndOkStoresEveryValue) {
  Settings settings;
  settings.SetLogoPath(QString());
  // The dialog gets only a parent window, not the Settings object. The checks after accept()
  // therefore also show that it stores into the settings made before it.
  LogoDlg dialog(nullptr);
  dialog.show();
  EXPECT_EQ(dialog.GetLogoPath(), LogoDlg::kSampleLogo);
  EXPECT_EQ(dialog.GetPreview()->GetItem(), LogoDlg::kSampleLogo);
  EXPECT_EQ(dialog.GetSizeList()->count(), 5);
  EXPECT_EQ(dialog.GetSizeList()->currentIndex(), 2);
  EXPECT_EQ(dialog.GetPositionList()->count(), 8);
  // These are the values without any stored choice: the middle one of five sizes, the last of
  // eight positions and 30 percent. The choices below differ from them, so a value that was not
  // stored would show.
  EXPECT_EQ(dialog.GetPositionList()->currentIndex(), 7);
  EXPECT_EQ(dialog.GetTransparencyEdit()->text(), QStringLiteral("30"));
  Choose(dialog.GetSizeList(), 4);
  Choose(dialog.GetPositionList(), 5);
  dialog.GetSwitch(LogoDlg::kShowInMovies)->setChecked(true);
  dialog.GetSwitch(LogoDlg::kShowInPictures)->setChecked(true);
  dialog.accept();
  EXPECT_EQ(settings.GetLogoPath(), LogoDlg::kSampleLogo);
  EXPECT_EQ(settings.logoSizeIndex, 4);
  EXPECT_EQ(settings.logoPosition, 5);
  EXPECT_EQ(settings.GetLogoDisplayMask(), LogoDlg::kShowInMovies | LogoDlg::kShowInPictures);
  // Nobody touched the transparency, so OK has to write back the 30 it opened with.
  EXPECT_EQ(settings.GetLogoPercentage(), 30);
}

TEST_F(LogoDlgTest, EachOutputSwitchStoresItsOwnFlag) {
  // The boxes are looked up by control id and not through GetSwitch(), so the table pins down
  // which box on the dialog stands for which flag.
  const struct {
    int id;
    int flag;
  } switches[] = {{3110, LogoDlg::kShowInMovies},
                  {3109, LogoDlg::kShowInWalkthrough},
                  {4411, LogoDlg::kShowInPictures}};
  Settings settings;
  for (const auto& ticked : switches) {
    SCOPED_TRACE(ticked.id);
    // The three rounds share one Settings object and the round before has stored its flag, so
    // without this reset the check for unticked boxes would fail from the second round on.
    settings.logoDisplayMask = 0;
    LogoDlg dialog(nullptr);
    dialog.show();
    for (const auto& box : switches) {
      ASSERT_NE(dialog.Item<QCheckBox>(box.id), nullptr);
      EXPECT_FALSE(dialog.Item<QCheckBox>(box.id)->isChecked());
    }
    dialog.Item<QCheckBox>(ticked.id)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(settings.GetLogoDisplayMask(), ticked.flag);
    // And the dialog opens with that switch ticked.
    LogoDlg again(nullptr);
    EXPECT_TRUE(again.Item<QCheckBox>(ticked.id)->isChecked());
  }
}

TEST_F(LogoDlgTest, CancelLeavesTheSettingsAlone) {
  Settings settings;
  settings.SetLogoPath(QStringLiteral("data\\pics\\mine.png"));
  settings.logoDisplayMask = LogoDlg::kShowInWalkthrough;
  LogoDlg dialog(nullptr);
  dialog.show();
  EXPECT_TRUE(dialog.GetSwitch(LogoDlg::kShowInWalkthrough)->isChecked());
  EXPECT_FALSE(dialog.GetSwitch(LogoDlg::kShowInMovies)->isChecked());
  Choose(dialog.GetSizeList(), 0);
  TypeAndLeave(dialog.GetTransparencyEdit(), QStringLiteral("10"));
  dialog.GetSwitch(LogoDlg::kShowInWalkthrough)->setChecked(false);
  dialog.reject();
  EXPECT_EQ(settings.GetLogoPath(), QStringLiteral("data\\pics\\mine.png"));
  // Size 2 and transparency 30 are what the dialog opened with; the 0 and 10 entered above must
  // not get through.
  EXPECT_EQ(settings.logoSizeIndex, 2);
  EXPECT_EQ(settings.GetLogoPercentage(), 30);
  EXPECT_EQ(settings.GetLogoDisplayMask(), LogoDlg::kShowInWalkthrough);
}

TEST_F(LogoDlgTest, TypedTransparencyEndsWithinTheSlidersRange) {
  struct Case {
    const char* typed;
    int value;
  };
  // Values beyond the ends go to the nearer end (95 and 250 to 80, -5 to 0), text that is no
  // number counts as 0, and 45 stays as typed.
  const Case cases[] = {{"95", 80}, {"-5", 0}, {"abc", 0}, {"45", 45}, {"250", 80}};
  Settings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    LogoDlg dialog(nullptr);
    dialog.show();
    TypeAndLeave(dialog.GetTransparencyEdit(), QString::fromLatin1(c.typed));
    // The getter, the rewritten text and the slider have to agree once the field is left, and OK
    // then stores the same number.
    EXPECT_EQ(dialog.GetTransparency(), c.value);
    EXPECT_EQ(dialog.GetTransparencyEdit()->text(), QString::number(c.value));
    EXPECT_FLOAT_EQ(dialog.GetSlider()->GetValue(), static_cast<float>(c.value));
    dialog.accept();
    EXPECT_EQ(settings.GetLogoPercentage(), c.value);
  }
  // Typed but not left: OK still clamps it.
  LogoDlg dialog(nullptr);
  dialog.show();
  dialog.GetTransparencyEdit()->setText(QStringLiteral("99"));
  dialog.accept();
  EXPECT_EQ(settings.GetLogoPercentage(), 80);
}

TEST_F(LogoDlgTest, BottomOnlyOffersOnlyBottom) {
  // The option has to be in the file before the settings and the dialog are made. The position 4
  // set below has no row in a list with one entry.
  WriteOptions(QStringLiteral("[Options]\r\nLogoBottomOnly=1\r\n"));
  Settings settings;
  settings.logoPosition = 4;
  LogoDlg dialog(nullptr);
  dialog.show();
  EXPECT_TRUE(dialog.IsBottomOnly());
  ASSERT_EQ(dialog.GetPositionList()->count(), 1);
  EXPECT_EQ(dialog.GetPositionList()->itemText(0), QStringLiteral("Bottom"));
  EXPECT_EQ(dialog.GetPositionList()->currentIndex(), 0);
  Choose(dialog.GetPositionList(), 0);
  dialog.accept();
  // What is stored is the position constant for Bottom, in place of the 4 that was there before.
  EXPECT_EQ(settings.logoPosition, LogoDlg::kPositionBottom);
}

TEST_F(LogoDlgTest, OptionsButtonIsShownForPicturesOnly) {
  Settings settings;
  LogoDlg dialog(nullptr);
  // A child widget counts as visible only when its window is shown, so isVisible() below needs
  // this call.
  dialog.show();
  // The ending decides, not the folder: the .tga lies among the symbols and still gets the button.
  // The .SYM entry shows that letter case does not matter.
  const struct {
    const char* path;
    bool shown;
  } cases[] = {
      {"data\\symbol\\other\\tree.sym", false},
      {"data\\pics\\logo.png", true},
      {"data\\symbol\\other\\star.SYM", false},
      {"data\\symbol\\other\\Sample Company Logo1.tga", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    dialog.SetMaterialText(QString::fromLatin1(c.path));
    EXPECT_EQ(dialog.GetPreview()->GetItem(), QString::fromLatin1(c.path));
    EXPECT_EQ(dialog.GetOptionsButton()->isVisible(), c.shown);
    EXPECT_EQ(dialog.GetOptionsButton()->IsEnabled(), c.shown);
  }
}

TEST_F(LogoDlgTest, ClickOnThePreviewChoosesTheLogoInTheLibrary) {
  Settings settings;
  FakePickerDialogs pickers;
  LogoDlg dialog(nullptr);
  dialog.show();
  SymbolWindow* preview = dialog.GetPreview();
  const QPointF at(5, 5);
  // sendEvent() runs the handler before it returns and does not take ownership, so one event on
  // the stack can be sent twice and the browse request is there to check straight away.
  QMouseEvent press(QEvent::MouseButtonPress, at, preview->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Cancelled: nothing changes.
  QApplication::sendEvent(preview, &press);
  ASSERT_EQ(pickers.browseRequests.size(), 1u);
  EXPECT_EQ(pickers.browseRequests[0].current, LogoDlg::kSampleLogo);
  EXPECT_EQ(pickers.browseRequests[0].folders, QStringList{QStringLiteral("data\\symbol\\other\\")});
  EXPECT_EQ(dialog.GetLogoPath(), LogoDlg::kSampleLogo);
  // With an item set, the same click now returns a choice. A symbol file also has to hide the
  // options button.
  pickers.item = QStringLiteral("data\\symbol\\other\\badge.sym");
  QApplication::sendEvent(preview, &press);
  EXPECT_EQ(dialog.GetLogoPath(), QStringLiteral("data\\symbol\\other\\badge.sym"));
  EXPECT_FALSE(dialog.GetOptionsButton()->isVisible());
  dialog.accept();
  EXPECT_EQ(settings.GetLogoPath(), QStringLiteral("data\\symbol\\other\\badge.sym"));
}

}  // namespace
