// The movie-done dialog: its texts (the 2-second floor, rounding of length
// and size, the 120-second and one-megabyte boundaries), play and folder
// handed to the desktop as local files, and the upload: the path on the
// clipboard, the explanation until its box is ticked, then the configured
// upload page, and a plain message without one. The explanation shows its
// text with the page filled in, opens web links only, and stays empty
// without its file.

#include "app/moviedonedlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <vector>

#include "app/helpcommands.h"
#include "settingsdlgfixture.h"

namespace {

// Up to and including 120 the fraction is dropped, so 95.6 reads 95. Above that the length is
// rounded to whole seconds, a half going up: 150.5 counts as 151 and splits into 2 minutes and 31
// seconds. The floor of 2 holds for the seconds part as well, so 181, which is 3 minutes and 1
// second, shows 2 there. Hours are not split off, and a negative length ends at the floor.
TEST(MovieDoneTexts, LengthsAreTruncatedUpTo120SecondsAndRoundedAbove) {
  struct Case {
    double seconds;
    const char* shown;
  };
  const Case cases[] = {
      {95.6, "95 seconds"},
      {150.5, "2 minutes, 31 seconds"},
      {150.4, "2 minutes, 30 seconds"},
      {1.0, "2 seconds"},
      {0.0, "2 seconds"},
      {3.0, "3 seconds"},
      {120.0, "120 seconds"},
      {120.4, "2 minutes, 2 seconds"},  // rounds to 2:00, below 3 shows 2
      {181.0, "3 minutes, 2 seconds"},
      {3600.0, "60 minutes, 2 seconds"},
      {-5.0, "2 seconds"},
  };
  for (const Case& c : cases) {
    // The checks in the loop do not stop it, so the trace tells which row failed.
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(MovieDoneDlg::LengthText(c.seconds), QString::fromLatin1(c.shown));
  }
}

// Whole seconds follow the same wording as lengths: 120 stays in seconds, while 121 switches to
// minutes and its one remaining second is lifted to 2.
TEST(MovieDoneTexts, CreationTimesShowMinutesAbove120Seconds) {
  struct Case {
    uint32_t seconds;
    const char* shown;
  };
  // The last value does not fit a signed 32-bit integer, so the arithmetic has to stay unsigned or
  // wider: 66666666 minutes are 3999999960 seconds, which leaves 40.
  const Case cases[] = {
      {181, "3 minutes, 2 seconds"}, {185, "3 minutes, 5 seconds"}, {120, "120 seconds"},
      {121, "2 minutes, 2 seconds"}, {45, "45 seconds"},            {1, "2 seconds"},
      {0, "2 seconds"},              {4000000000u, "66666666 minutes, 40 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(MovieDoneDlg::CreationTimeText(c.seconds), QString::fromLatin1(c.shown));
  }
}

// Exactly 1048576 bytes still count as kilobytes; one byte more switches the unit and rounds to 1
// MB. Rounding is to the nearest unit on both sides of the boundary: 1572864 bytes are 1.5 MB and
// show 2, one byte less shows 1.
TEST(MovieDoneTexts, SizesShowKilobytesUpToOneMegabyte) {
  struct Case {
    int64_t bytes;
    const char* shown;
  };
  const Case cases[] = {
      {1048576, "1024 KB"},      {1048577, "1 MB"},    {512, "1 KB"},  // halves away from zero
      {511, "0 KB"},             {0, "0 KB"},          {-1, "0 KB"},   // unknown
      {1572864, "2 MB"},         {1572863, "1 MB"},
      {5368709120LL, "5120 MB"},  // beyond 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(MovieDoneDlg::SizeText(c.bytes), QString::fromLatin1(c.shown));
  }
}

// Replaces both ways out of the program, the file opener and the web page opener, with lists. No
// player or browser starts, and a test can tell which of the two an address was sent to.
class MovieDoneDlgTest : public SettingsDialogTest {
 protected:
  MovieDoneDlgTest() {
    // The setter hands back the opener it replaces, which is kept for the destructor. Returning
    // true reports to the caller that the opening worked.
    previousFiles_ = MovieDoneDlg::SetFileOpener([this](const QUrl& url) {
      openedFiles.push_back(url);
      return true;
    });
    previousUrls_ = HelpCommands::SetUrlOpener([this](const QUrl& url) {
      openedPages.push_back(url);
      return true;
    });
    // The clipboard belongs to the whole process, so a path copied by an earlier test could
    // otherwise satisfy a check here.
    QApplication::clipboard()->clear();
  }
  ~MovieDoneDlgTest() override {
    // The installed openers capture this fixture, so they have to be taken out before it is gone;
    // a later call would reach a destroyed object.
    HelpCommands::SetUrlOpener(previousUrls_);
    MovieDoneDlg::SetFileOpener(previousFiles_);
  }

  void ConfigurePage(const QByteArray& address) {
    // The file is rewritten whole, so a test may configure one address after another and a shorter
    // one leaves no rest of a longer one. It is flushed and closed when the function returns. A
    // failed ASSERT here leaves just this helper, not the calling test.
    QFile file(app.programFolder + QStringLiteral("default.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Default]\r\nVideoUploadPage=" + address + "\r\n");
  }
  static void SetShowHelp(int value) {
    // Zero skips the explanation. A test that does not call this gets the explanation, which is
    // the default.
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("ShowYouTubeHelp"), value);
  }

  // Runs the upload; an explanation that opens is handed to `answer`,
  // which must close it. Whether one opened.
  bool Upload(MovieDoneDlg& dialog, const std::function<void(YouTubeMsg&)>& answer) {
    bool shown = false;
    // OnUpload does not return while the explanation is open, so the answer has to be queued
    // before the call. The zero timer fires inside the explanation's own event loop, when that
    // dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
      // With no modal widget, or one of another type, the cast gives null and the upload counts as
      // one without an explanation.
      if (auto* help = dynamic_cast<YouTubeMsg*>(QApplication::activeModalWidget())) {
        shown = true;
        answer(*help);
      }
    });
    dialog.OnUpload();
    // If no explanation opened, the timer may still be waiting. It has to fire now, because its
    // lambda refers to `shown` and `answer`, which end with this call.
    QApplication::processEvents();
    return shown;
  }

  const QString path = QStringLiteral("/tmp/movies/Garden Walk.wmv");
  std::vector<QUrl> openedFiles;
  std::vector<QUrl> openedPages;

 private:
  MovieDoneDlg::FileOpener previousFiles_;
  HelpCommands::UrlOpener previousUrls_;
};

TEST_F(MovieDoneDlgTest, TheDialogShowsTheMoviesFacts) {
  // After the path come the frame count, the creation time in seconds, width, height, frame rate,
  // length in seconds and size in bytes. Numbers convert into each other silently, so two swapped
  // arguments would still compile and show up as wrong texts below.
  MovieDoneDlg dialog(nullptr, path, 250, 181, 640, 480, 29.97f, 150.5, 1048577);
  struct Case {
    int id;
    const char* shown;
  };
  const Case cases[] = {
      {MovieDoneDlg::kFileNameId, "Garden Walk.wmv"},
      {MovieDoneDlg::kSizeId, "1 MB"},
      {MovieDoneDlg::kLengthId, "2 minutes, 31 seconds"},
      {MovieDoneDlg::kFramesId, "250"},
      {MovieDoneDlg::kResolutionId, "640 x 480"},
      {MovieDoneDlg::kFrameRateId, "29.97"},
      {MovieDoneDlg::kCreationTimeId, "3 minutes, 2 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(dialog.GetItemText(c.id), QString::fromLatin1(c.shown));
  }
  // A whole frame rate is shown without decimals, while 29.97 above keeps both of its own.
  MovieDoneDlg whole(nullptr, path, 25, 3, 320, 240, 25.0f, 1.0, 4096);
  EXPECT_EQ(whole.GetItemText(MovieDoneDlg::kFrameRateId), QStringLiteral("25"));
}

TEST_F(MovieDoneDlgTest, PlayAndFolderOpenLocalFiles) {
  MovieDoneDlg dialog(nullptr, path, 250, 181, 640, 480, 29.97f, 150.5, 1048577);
  dialog.PlayMovie();
  dialog.OpenFolder();
  ASSERT_EQ(openedFiles.size(), 2u);
  EXPECT_EQ(openedFiles[0], QUrl::fromLocalFile(path));
  // The folder is the movie's parent directory, without the file name or a trailing slash.
  EXPECT_EQ(openedFiles[1], QUrl::fromLocalFile(QStringLiteral("/tmp/movies")));
  EXPECT_TRUE(openedPages.empty());
}

TEST_F(MovieDoneDlgTest, WithTheHelpSkippedUploadGoesStraightToThePage) {
  ConfigurePage("https://videos.example.org/my_videos_upload");
  SetShowHelp(0);
  MovieDoneDlg dialog(nullptr, path, 250, 181, 640, 480, 29.97f, 150.5, 1048577);
  // The callback is not expected to run. It still closes the explanation, so that one opened by
  // mistake fails the check instead of blocking the test.
  EXPECT_FALSE(Upload(dialog, [](YouTubeMsg& help) { help.accept(); }));
  EXPECT_EQ(QApplication::clipboard()->text(), path);
  ASSERT_EQ(openedPages.size(), 1u);
  EXPECT_EQ(openedPages[0], QUrl(QStringLiteral("https://videos.example.org/my_videos_upload")));
  EXPECT_TRUE(boxes.isEmpty());
}

// An empty address and the file: and javascript: schemes all count as no page. The path is put on
// the clipboard all the same, so the user can still go to a page by hand.
TEST_F(MovieDoneDlgTest, WithoutAWebPageConfiguredNothingOpensAndTheUserIsTold) {
  for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
    SCOPED_TRACE(address);
    ConfigurePage(address);
    SetShowHelp(0);
    // The messages add up over the rounds, and each round expects exactly one.
    boxes.clear();
    MovieDoneDlg dialog(nullptr, path, 250, 181, 640, 480, 29.97f, 150.5, 1048577);
    Upload(dialog, [](YouTubeMsg& help) { help.accept(); });
    EXPECT_TRUE(openedPages.empty());
    EXPECT_TRUE(openedFiles.empty());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), path);
  }
}

TEST_F(MovieDoneDlgTest, TickingTheBoxMakesTheNextUploadGoStraightToThePage) {
  ConfigurePage("https://videos.example.org/my_videos_upload");
  MovieDoneDlg dialog(nullptr, path, 250, 181, 640, 480, 29.97f, 150.5, 1048577);

  // The explanation first (the default); closed without ticking, it comes
  // again.
  EXPECT_TRUE(Upload(dialog, [](YouTubeMsg& help) { help.accept(); }));
  EXPECT_TRUE(openedPages.empty());
  // Closing with the box unticked must not store a 0; no value was set before, and the reading is
  // still -1.
  EXPECT_EQ(ProfileInt("ShowYouTubeHelp"), -1);
  EXPECT_TRUE(Upload(dialog, [](YouTubeMsg& help) {
    // The state is the opposite of the tick: 1 while the box is empty, and 0 is what reaches the
    // profile once it is ticked.
    EXPECT_EQ(help.GetSkipState(), 1);
    help.Item<QCheckBox>(YouTubeMsg::kSkipId)->setChecked(true);
    help.accept();
  }));
  // The tick counts from the next upload on; this one still ends without opening the page.
  EXPECT_TRUE(openedPages.empty());
  EXPECT_EQ(ProfileInt("ShowYouTubeHelp"), 0);

  EXPECT_FALSE(Upload(dialog, [](YouTubeMsg& help) { help.accept(); }));
  ASSERT_EQ(openedPages.size(), 1u);
  EXPECT_EQ(QApplication::clipboard()->text(), path);
}

TEST_F(MovieDoneDlgTest, TheExplanationShowsItsTextAndOpensWebLinksOnly) {
  ConfigurePage("https://videos.example.org/my_videos_upload");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("upload.rtf"));
  {
    // The inner block closes the file, so its text is on disk before the explanation reads it.
    QFile rtf(file);
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Upload page:\\line [UPLOADPAGE]\\par "
              "Help at http://help.example.org/movies.\\par}");
  }
  YouTubeMsg help(nullptr, file);
  const QString text = help.GetText();
  EXPECT_TRUE(text.contains(QStringLiteral("Upload page:"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("https://videos.example.org/my_videos_upload")));
  // The font table is RTF markup; finding it in the text would mean the file was shown raw instead
  // of interpreted.
  EXPECT_FALSE(text.contains(QStringLiteral("fonttbl")));
  EXPECT_FALSE(text.contains(QStringLiteral("[UPLOADPAGE]")));
  const QString html = help.GetTextControl()->toHtml();
  EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://videos.example.org/my_videos_upload\"")));
  // The full stop after an address is not part of it.
  EXPECT_TRUE(html.contains(QStringLiteral("href=\"http://help.example.org/movies\"")));
  EXPECT_TRUE(help.GetTextControl()->isReadOnly());
  // With openLinks on, the browser widget would follow a click itself. Switched off, it just emits
  // anchorClicked and the dialog decides what may open.
  EXPECT_FALSE(help.GetTextControl()->openLinks());

  // The signal is emitted directly, so the handler is tested by itself, even with schemes that
  // LinkedHtml would not turn into a link. Of the three, the https address alone may reach the
  // opener.
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "https://videos.example.org/x"})
    emit help.GetTextControl()->anchorClicked(QUrl(QString::fromLatin1(link)));
  ASSERT_EQ(openedPages.size(), 1u);
  EXPECT_EQ(openedPages[0], QUrl(QStringLiteral("https://videos.example.org/x")));
  EXPECT_TRUE(openedFiles.empty());

  // Without its file the text is empty.
  YouTubeMsg missing(nullptr, folder.filePath(QStringLiteral("none.rtf")));
  EXPECT_TRUE(missing.GetText().isEmpty());
}

// The address ends at the first quotation mark, so the link stops after "r=" and the quote cannot
// break out of the attribute. The ampersand inside it is escaped too, a line feed becomes a <br>,
// and the ftp address stays plain text.
TEST(YouTubeMsgHtml, TextIsEscapedAndOnlyWebAddressesBecomeLinks) {
  const QString html = YouTubeMsg::LinkedHtml(
      QStringLiteral("<b>see</b> https://a.example/p?q=1&r=\"2\" and ftp://b.example\nnext"));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;see&lt;/b&gt;")));
  EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://a.example/p?q=1&amp;r=\">")));
  EXPECT_FALSE(html.contains(QStringLiteral("href=\"ftp")));
  EXPECT_TRUE(html.contains(QStringLiteral("<br>next")));
}

}  // namespace
