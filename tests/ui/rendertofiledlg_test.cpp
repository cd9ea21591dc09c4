// The render-to-file dialog: its resolution list fitted to the picture's
// aspect ratio, the stored size found in it or shown as the custom text,
// the choices of the list and of the custom resolution dialog, the file
// asked for at once (cancelling it ends the dialog), OK storing the size
// and quality and Cancel storing nothing, and the walkthrough's buttons.
// The custom resolution dialog: sizes fitted to its ratio and limits when a
// field is left and at OK, whatever is typed.

#include "app/rendertofiledlg.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialoginput.h"
#include "renderfilefixture.h"
#include "support/qtprint.h"
#include "ui/combobox.h"

namespace {

using RenderToFileDlgTest = RenderFileDialogTest;

QStringList Items(const ComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

TEST(RenderToFileDlgLists, TheBaseSizesAreFittedToTheAspectRatio) {
  struct Case {
    float aspect;
    QStringList sizes;
  };
  const Case cases[] = {
      {1.0f, {"512 x 512", "1024 x 1024", "2048 x 2048", "4096 x 4096", "8192 x 8192"}},
      // Twice as wide as high.
      {2.0f, {"512 x 256", "1024 x 512", "2048 x 1024", "4096 x 2048", "8192 x 4096"}},
      // 8192 x 16384 is over the limit: the height holds at 8192.
      {0.5f, {"512 x 1024", "1024 x 2048", "2048 x 4096", "4096 x 8192", "4096 x 8192"}},
      // No ratio: the squares as they are.
      {0.0f, {"512 x 512", "1024 x 1024", "2048 x 2048", "4096 x 4096", "8192 x 8192"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    QStringList expected = c.sizes;
    expected << QStringLiteral("Custom Resolution...");
    EXPECT_EQ(RenderToFileDlg::ResolutionTexts(c.aspect), expected);
  }
}

TEST_F(RenderToFileDlgTest, TheStoredSizeSelectsItsEntryOrShowsAsTheCustomText) {
  struct Case {
    float aspect;
    QSize stored;
    int selected;
    const char* custom;  // empty: an entry of the list shows
    QSize size;          // the dialog's size
  };
  const Case cases[] = {
      {1.0f, {2048, 2048}, 2, "", {2048, 2048}},
      {1.0f, {512, 512}, 0, "", {512, 512}},
      // Entries are found by their square base size only.
      {2.0f, {1024, 512}, 5, "1024 x 512", {1024, 512}},
      {1.0f, {3000, 3000}, 5, "3000 x 3000", {3000, 3000}},
      // Fitted to the ratio and the limits before it is matched.
      {1.0f, {100000, 5}, 4, "", {8192, 8192}},
      {1.0f, {8192, 1}, 4, "", {8192, 8192}},
      {0.5f, {8192, 8192}, 5, "4096 x 8192", {4096, 8192}},
      // Below the minimum: the width rises to 32, the height derived from
      // it (16) rises to 32 too.
      {2.0f, {0, 0}, 5, "32 x 32", {32, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aspect << " " << c.stored.width() << "x"
                                    << c.stored.height());
    settings.renderToFileRes = c.stored;
    RenderToFileDlg dialog(nullptr, c.aspect, PathOf(QStringLiteral("a.png")));
    EXPECT_EQ(dialog.GetResolutionBox()->currentIndex(), c.selected);
    EXPECT_EQ(dialog.GetResolutionBox()->GetCustomText(), QString::fromLatin1(c.custom));
    EXPECT_EQ(dialog.GetResolutionBox()->count(), 6);
    EXPECT_EQ(QSize(dialog.GetWidth(), dialog.GetHeight()), c.size);
  }
}

TEST_F(RenderToFileDlgTest, ChoosingAnEntryTakesItsFittedSizeAndClearsTheCustomText) {
  settings.renderToFileRes = QSize(1024, 512);
  RenderToFileDlg dialog(nullptr, 2.0f, PathOf(QStringLiteral("a.png")));
  ASSERT_EQ(dialog.GetResolutionBox()->GetCustomText(), QStringLiteral("1024 x 512"));

  dialog.GetResolutionBox()->setCurrentIndex(3);
  dialog.OnResolutionChosen(3);
  EXPECT_EQ(QSize(dialog.GetWidth(), dialog.GetHeight()), QSize(4096, 2048));
  EXPECT_EQ(dialog.GetResolutionBox()->GetCustomText(), QString());
  EXPECT_EQ(dialog.GetResolutionBox()->currentIndex(), 3);
  // Choosing is not storing.
  EXPECT_EQ(settings.renderToFileRes, QSize(1024, 512));
}

TEST_F(RenderToFileDlgTest, TheCustomEntryAsksForASizeAtTheRatioAndMatchesItAgain) {
  settings.renderToFileRes = QSize(1024, 1024);
  RenderToFileDlg dialog(nullptr, 1.0f, PathOf(QStringLiteral("a.png")));
  ComboBox* box = dialog.GetResolutionBox();

  // A typed width; the height follows the ratio.
  QSize asked;
  bool heightTypable = true;
  AnswerNextModal([&](QDialog& opened) {
    auto& custom = static_cast<CustomResDlg&>(opened);
    asked = QSize(custom.GetWidthEdit()->text().toInt(), custom.GetHeightEdit()->text().toInt());
    heightTypable = custom.GetHeightEdit()->isEnabled();
    custom.GetWidthEdit()->setText(QStringLiteral("3000"));
    custom.accept();
  });
  box->setCurrentIndex(5);
  dialog.OnResolutionChosen(5);
  EXPECT_EQ(opened, QStringLiteral("CustomResDlg"));
  EXPECT_EQ(asked, QSize(1024, 1024));
  EXPECT_FALSE(heightTypable);
  EXPECT_EQ(QSize(dialog.GetWidth(), dialog.GetHeight()), QSize(3000, 3000));
  EXPECT_EQ(box->GetCustomText(), QStringLiteral("3000 x 3000"));

  // A custom size that is a base size selects its entry.
  AnswerNextModal([](QDialog& opened) {
    TypeAndLeave(static_cast<CustomResDlg&>(opened).GetWidthEdit(), QStringLiteral("4096"));
    opened.accept();
  });
  dialog.OnResolutionChosen(5);
  EXPECT_EQ(box->currentIndex(), 3);
  EXPECT_EQ(box->GetCustomText(), QString());

  // Cancelled: the size stays and is shown again.
  AnswerNextModal([](QDialog& opened) {
    static_cast<CustomResDlg&>(opened).GetWidthEdit()->setText(QStringLiteral("100"));
    opened.reject();
  });
  box->setCurrentIndex(5);
  dialog.OnResolutionChosen(5);
  EXPECT_EQ(opened, QStringLiteral("CustomResDlg"));
  EXPECT_EQ(QSize(dialog.GetWidth(), dialog.GetHeight()), QSize(4096, 4096));
  EXPECT_EQ(box->currentIndex(), 3);
}

TEST_F(RenderToFileDlgTest, OkStoresTheSizeAndQualityAndCancelStoresNothing) {
  settings.renderToFileRes = QSize(1024, 1024);
  settings.renderToFileQuality = 2;
  struct Case {
    bool ok;
    QSize stored;
    int quality;
  };
  const Case cases[] = {{true, {2048, 1024}, 0}, {false, {1024, 1024}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ok);
    settings.renderToFileRes = QSize(1024, 1024);
    settings.renderToFileQuality = 2;
    RenderToFileDlg dialog(nullptr, 2.0f, PathOf(QStringLiteral("a.jpg")));
    dialog.GetResolutionBox()->setCurrentIndex(2);
    dialog.OnResolutionChosen(2);
    // The quality list takes the user's choice through the exchange.
    dialog.GetQualityBox()->setCurrentIndex(0);
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.GetQuality(), 0);
    if (c.ok) {
      dialog.accept();
    } else {
      dialog.reject();
    }
    EXPECT_EQ(settings.renderToFileRes, c.stored);
    EXPECT_EQ(settings.renderToFileQuality, c.quality);
    EXPECT_EQ(dialog.GetFileName(), PathOf(QStringLiteral("a.jpg")));
  }
}

TEST_F(RenderToFileDlgTest, TheStoredQualityIsShownAndKeptWithinTheList) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-3, 0}};
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    settings.renderToFileQuality = stored;
    RenderToFileDlg dialog(nullptr, 1.0f, PathOf(QStringLiteral("a.png")));
    EXPECT_EQ(dialog.GetQualityBox()->currentIndex(), shown);
    EXPECT_EQ(Items(*dialog.GetQualityBox()),
              QStringList({"Low (faster)", "Medium", "High (slow)"}));
    dialog.accept();
    EXPECT_EQ(settings.renderToFileQuality, shown);
  }
}

TEST_F(RenderToFileDlgTest, WithoutAFileNameTheFileIsAskedForFirst) {
  // Cancelling the file prompt ends the dialog at once, storing nothing.
  settings.renderToFileRes = QSize(512, 512);
  CancelFileDialog();
  {
    RenderToFileDlg dialog(nullptr, 1.0f, QString());
    AnswerNextModal([](QDialog& opened) { opened.accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.GetFileName().isEmpty());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    QApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << "the dialog itself never showed";
  }
  EXPECT_EQ(settings.renderToFileRes, QSize(512, 512));

  // A chosen file is shown, and OK hands it to the caller.
  requests.clear();
  Choose(QStringLiteral("view.png"));
  RenderToFileDlg dialog(nullptr, 1.0f, QString());
  QString shown;
  AnswerNextModal([&](QDialog& opened) {
    shown = static_cast<RenderToFileDlg&>(opened).GetFileLabel()->text();
    opened.accept();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(opened, QStringLiteral("RenderToFileDlg"));
  EXPECT_EQ(shown, PathOf(QStringLiteral("view.png")));
  EXPECT_EQ(dialog.GetFileName(), PathOf(QStringLiteral("view.png")));
  EXPECT_EQ(requests.size(), 1u);

  // With a file name there is no prompt.
  requests.clear();
  RenderToFileDlg named(nullptr, 1.0f, PathOf(QStringLiteral("given.bmp")));
  AnswerNextModal([](QDialog& opened) { opened.reject(); });
  EXPECT_EQ(named.exec(), QDialog::Rejected);
  EXPECT_EQ(opened, QStringLiteral("RenderToFileDlg"));
  EXPECT_TRUE(requests.empty());
}

TEST_F(RenderToFileDlgTest, TheBrowseButtonChoosesTheFileAgain) {
  RenderToFileDlg dialog(nullptr, 1.0f, PathOf(QStringLiteral("first.png")));
  Choose(QStringLiteral("second.jpg"));
  dialog.GetBrowseButton()->click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(dialog.GetFileName(), PathOf(QStringLiteral("second.jpg")));
  EXPECT_EQ(dialog.GetFileLabel()->text(), PathOf(QStringLiteral("second.jpg")));

  // Cancelled: the file stays.
  CancelFileDialog();
  dialog.GetBrowseButton()->click();
  EXPECT_EQ(dialog.GetFileName(), PathOf(QStringLiteral("second.jpg")));
  EXPECT_EQ(dialog.GetFileLabel()->text(), PathOf(QStringLiteral("second.jpg")));
}

TEST_F(RenderToFileDlgTest, TheWalkthroughHidesHelpAndCentresOkAndCancel) {
  for (const bool walkthrough : {false, true}) {
    SCOPED_TRACE(walkthrough);
    app.walkthrough = walkthrough;
    RenderToFileDlg dialog(nullptr, 1.0f, PathOf(QStringLiteral("a.png")));
    QPushButton* help = dialog.GetButtonBox()->button(QDialogButtonBox::Help);
    if (walkthrough) {
      EXPECT_TRUE(help == nullptr || (help->isHidden() && !help->isEnabled()));
    } else {
      ASSERT_NE(help, nullptr);
      EXPECT_TRUE(help->isEnabled());
      EXPECT_FALSE(help->isHidden());
    }
    EXPECT_EQ(dialog.GetButtonBox()->centerButtons(), walkthrough);
    EXPECT_NE(dialog.GetButtonBox()->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_NE(dialog.GetButtonBox()->button(QDialogButtonBox::Cancel), nullptr);
  }
  app.walkthrough = false;
}

// ---- The custom resolution dialog.

TEST(CustomResDlg, TypedWidthsAreFittedToTheRatioAndLimits) {
  struct Case {
    float aspect;
    const char* width;
    int expectedWidth;
    int expectedHeight;
  };
  const Case cases[] = {
      {0.75f, "1000", 1000, 1333},
      // The width clamped to 8192 derives 10923, over the limit: the
      // height holds at 8192 and the width follows it.
      {0.75f, "40000", 6144, 8192},
      // Not a number: 0, raised to the minimum.
      {0.75f, "abc", 32, 43},
      {0.75f, "", 32, 43},
      {0.75f, "-50", 32, 43},
      {0.75f, "640px", 640, 853},
      {2.0f, "1000", 1000, 500},
      // The derived height below the minimum is raised to it.
      {2.0f, "40", 40, 32},
      {1.0f, "99999999999999999999", 8192, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aspect << " " << c.width);
    CustomResDlg dialog(nullptr, 1024, 1024, c.aspect, 32, 8192);
    TypeAndLeave(dialog.GetWidthEdit(), QString::fromLatin1(c.width));
    EXPECT_EQ(dialog.GetWidthEdit()->text(), QString::number(c.expectedWidth));
    EXPECT_EQ(dialog.GetHeightEdit()->text(), QString::number(c.expectedHeight));
    EXPECT_EQ(dialog.GetWidth(), c.expectedWidth);
    EXPECT_EQ(dialog.GetHeight(), c.expectedHeight);
  }
}

TEST(CustomResDlg, OpensWithTheSizeFittedAndTheHeightTypableOnlyWithoutARatio) {
  struct Case {
    QSize given;
    float aspect;
    QSize shown;
    bool heightTypable;
  };
  const Case cases[] = {
      {{5000, 1}, 2.0f, {5000, 2500}, false},
      {{20000, 20000}, 0.5f, {4096, 8192}, false},
      {{5000, 10}, 0.0f, {5000, 32}, true},
      {{20, 90000}, 0.0f, {32, 8192}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    CustomResDlg dialog(nullptr, c.given.width(), c.given.height(), c.aspect, 32, 8192);
    EXPECT_EQ(dialog.GetWidthEdit()->text(), QString::number(c.shown.width()));
    EXPECT_EQ(dialog.GetHeightEdit()->text(), QString::number(c.shown.height()));
    EXPECT_EQ(dialog.GetHeightEdit()->isEnabled(), c.heightTypable);
  }
}

TEST(CustomResDlg, WithoutARatioEachFieldIsClampedOnItsOwn) {
  CustomResDlg dialog(nullptr, 800, 600, 0.0f, 32, 8192);
  TypeAndLeave(dialog.GetHeightEdit(), QStringLiteral("abc"));
  EXPECT_EQ(dialog.GetHeightEdit()->text(), QStringLiteral("32"));
  EXPECT_EQ(dialog.GetWidthEdit()->text(), QStringLiteral("800"));
  TypeAndLeave(dialog.GetHeightEdit(), QStringLiteral("9000"));
  EXPECT_EQ(dialog.GetHeightEdit()->text(), QStringLiteral("8192"));
  EXPECT_EQ(dialog.GetWidthEdit()->text(), QStringLiteral("800"));

  // OK while the field still holds what was typed.
  dialog.GetWidthEdit()->setText(QStringLiteral("12"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetWidth(), 32);
  EXPECT_EQ(dialog.GetHeight(), 8192);
}

TEST(CustomResDlg, OkTakesTheTypedWidthEvenWhenTheFieldWasNeverLeft) {
  CustomResDlg dialog(nullptr, 1024, 768, 0.75f, 32, 8192);
  dialog.GetWidthEdit()->setText(QStringLiteral("1000"));
  dialog.accept();
  EXPECT_EQ(dialog.GetWidth(), 1000);
  EXPECT_EQ(dialog.GetHeight(), 1333);
}

}  // namespace
