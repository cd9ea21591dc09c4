// The Help menu: which page of the help each command and topic opens (the
// help window shows it), help books against other documents, the web pages
// from the configuration and nothing at all during the walkthrough.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <vector>

#include "app/helpcommands.h"
#include "app/settings.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"

namespace {

using namespace HelpCommands;

// The URL comes in by value, so the caller's copy keeps its own fragment and a case table can
// build the expected address in one expression.
QUrl Anchored(QUrl url, const char* anchor) {
  url.setFragment(QString::fromLatin1(anchor));
  return url;
}

// Replaces the desktop's opener, the help window's page shower and the message box with recorders,
// so a test reads off what a command did. Both openers write to the same list: a size of one shows
// that exactly one page or document was asked for, whichever way it went.
class HelpCommandsTest : public testing::Test {
 protected:
  HelpCommandsTest() {
    platform::AddStrings(QStringLiteral("6207\tFor technical support, please contact Quorvane.\n"));
    // The URL is recorded before the answer is given, so a document the desktop refuses still
    // appears in the list.
    previousOpener_ = SetUrlOpener([this](const QUrl& url) {
      opened.push_back(url);
      return opens;
    });
    // A page shower returns nothing, so unlike the opener it has no way to report a failure.
    previousShower_ = SetPageShower([this](const QUrl& url) { opened.push_back(url); });
    // Answering OK at once keeps a test from waiting on a real box.
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return platform::kIdOk;
    });
    // Must be set before the topic map is written below, and Page() builds its URLs from it.
    help = app.programFolder + QStringLiteral("help/");
    // The help book's topic map names a page and section per topic.
    WriteTopicMap(help, "# topics\n1040 start.html#getting-started\n"
                        "817\twizards.html#landscape-wizard\n"
                        "818 wizards.html#pool-wizard\n821 wizards.html#plant-creation-wizard\n"
                        "813 ponds.html\nnot-a-topic index.html\n12 too many fields\n");
  }
  // The three recorders capture this fixture, so they have to be taken out before it goes; a later
  // call would otherwise reach a destroyed object.
  ~HelpCommandsTest() override {
    SetPageShower(previousShower_);
    SetUrlOpener(previousOpener_);
    platform::SetMessageBoxHandler(previousBoxes_);
  }

  // The folder must end in '/', as the file name is simply appended. An existing map is replaced.
  // The fatal assertions need a function returning void, which is why the constructor calls this
  // instead of writing the file itself; a failure leaves this function but not its caller.
  static void WriteTopicMap(const QString& folder, const QByteArray& lines) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("topics.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines);
  }

  // Replaces the whole file, so a key from an earlier case cannot linger into the next. The lines
  // land in the [Default] section and bring their own line ends, since the file is not opened in
  // text mode.
  void WriteDefaults(const QByteArray& lines) {
    QFile file(app.programFolder + QStringLiteral("default.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Default]\r\n" + lines);
  }

  QUrl Page(const QString& name, const QString& anchor = QString()) const {
    QUrl url = QUrl::fromLocalFile(help + name);
    // To QUrl an empty fragment is not the same as none: setting one would add a bare '#' and make
    // the URL unequal to that of the plain page.
    if (!anchor.isEmpty()) url.setFragment(anchor);
    return url;
  }

  FakeApp app;
  QString help;  // the help folder of the program, ending in '/'
  std::vector<QUrl> opened;
  bool opens = true;  // what the desktop answers
  QStringList boxes;

 private:
  UrlOpener previousOpener_;
  PageShower previousShower_;
  platform::MessageBoxHandler previousBoxes_;
};

TEST_F(HelpCommandsTest, TopicsOpenThePageAndSectionOfTheTopicMap) {
  struct Case {
    int topic;
    const char* page;
    const char* anchor;  // empty: the top of the page
  };
  // A topic the map does not name opens the contents.
  const std::vector<Case> cases = {
      {1040, "start.html", "getting-started"},
      {817, "wizards.html", "landscape-wizard"},
      {818, "wizards.html", "pool-wizard"},
      {821, "wizards.html", "plant-creation-wizard"},
      {813, "ponds.html", ""},
      {12, "index.html", ""},
      {0, "index.html", ""},
      {-1, "index.html", ""},
      {99999, "index.html", ""},
  };
  // Topic 817, whose map line is split by a tab, gives wizards.html with the fragment
  // landscape-wizard. Topic 12 does have a line, but with too many fields, so it falls back to
  // index.html like the topics with no line at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    opened.clear();
    ShowHelpTopic(c.topic);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Page(QString::fromLatin1(c.page), QString::fromLatin1(c.anchor)));
  }
}

// The second folder's map sends 817 to index.html, while the program's own sends it to
// wizards.html, so the upper-case book case shows that the map is taken from the opened book's
// folder. The books and documents themselves are never created here; just the map is.
TEST_F(HelpCommandsTest, HelpBooksOpenTheViewerPageOfTheirFolderAndOtherFilesOpenAsTheyAre) {
  WriteTopicMap(app.programFolder + QStringLiteral("manuals/"), "817 index.html#landscape-wizard\n");
  struct Case {
    const char* name;
    QString path;
    int command;
    // The topic number for kHelpTopic, 0 for the other commands.
    uint32_t data;
    QUrl expected;
  };
  const QString other = app.programFolder + QStringLiteral("manuals/");
  // The last two cases sit in a folder that has a topic map, yet open unchanged: the command and
  // topic count for help books alone.
  const std::vector<Case> cases = {
      {"the program's help, contents", help + QStringLiteral("index.html"), kHelpContents, 0,
       Page(QStringLiteral("index.html"))},
      {"the program's help, index", help + QStringLiteral("index.html"), kHelpIndex, 0,
       Page(QStringLiteral("helpindex.html"))},
      {"the program's help, search", help + QStringLiteral("index.html"), kHelpSearch, 0,
       Page(QStringLiteral("index.html"))},
      {"upper-case book extension", other + QStringLiteral("PRO_HELP.CHM"), kHelpTopic, 817,
       Anchored(QUrl::fromLocalFile(other + QStringLiteral("index.html")), "landscape-wizard")},
      {"mixed-case book extension", other + QStringLiteral("guide.Chm"), kHelpIndex, 0,
       QUrl::fromLocalFile(other + QStringLiteral("helpindex.html"))},
      {"a stored path relative to the program folder", QStringLiteral("help\\index.html"),
       kHelpIndex, 0, Page(QStringLiteral("helpindex.html"))},
      {"another document", other + QStringLiteral("plants.pdf"), kHelpTopic, 817,
       QUrl::fromLocalFile(other + QStringLiteral("plants.pdf"))},
      {"another HTML page", other + QStringLiteral("index.html"), kHelpIndex, 0,
       QUrl::fromLocalFile(other + QStringLiteral("index.html"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    OpenHelpFile(c.path, c.command, c.data);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], c.expected) << opened[0].toString().toStdString();
  }
  opened.clear();
  // An empty path opens nothing and raises no error box either.
  OpenHelpFile(QString(), kHelpContents, 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HelpCommandsTest, ADocumentTheDesktopCannotOpenIsReportedWithItsPath) {
  platform::AddStrings(QStringLiteral("6138\tError opening %s\n"));
  const QString path = app.programFolder + QStringLiteral("manuals/plants.pdf");
  opens = false;
  OpenHelpFile(path, kHelpTopic, 817);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(boxes, QStringList{QStringLiteral("Error opening ") + path});
  // A help book never needs the desktop.
  opened.clear();
  // The desktop still refuses at this point, so a book sent through it would bring up the error
  // box again.
  boxes.clear();
  OpenHelpFile(help + QStringLiteral("index.html"), kHelpContents, 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HelpCommandsTest, HelpMenuCommandsOpenTheirPages) {
  struct Case {
    int command;
    QUrl expected;
  };
  const std::vector<Case> cases = {
      {kContents, Page(QStringLiteral("index.html"))},
      {kIndex, Page(QStringLiteral("helpindex.html"))},
      {kSearch, Page(QStringLiteral("index.html"))},
  };
  QWidget frame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    opened.clear();
    // The qualified name is needed: inside a fixture, plain Run would find the member of
    // testing::Test before the function.
    HelpCommands::Run(c.command, &frame);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], c.expected);
  }
  // The window system's help request outside a window opens the contents.
  opened.clear();
  OnHelpRequest(0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], Page(QStringLiteral("index.html")));
}

TEST_F(HelpCommandsTest, WebPagesComeFromTheConfigurationAndOnlyAsWebAddresses) {
  struct Case {
    const char* name;
    int command;
    QByteArray settings;
    QUrl expected;  // empty: nothing opens and the frame stays
  };
  const std::vector<Case> cases = {
      {"tutorials", kTutorials, "TutorialsWebsite=https://tutorials.example.invalid/start\r\n",
       QUrl(QStringLiteral("https://tutorials.example.invalid/start"))},
      {"tutorials quoted", kTutorials, "TutorialsWebsite=\"http://example.invalid/t\"\r\n",
       QUrl(QStringLiteral("http://example.invalid/t"))},
      {"no tutorials address", kTutorials, "TutorialsWebsite=\r\n", QUrl()},
      {"tutorials key missing", kTutorials, "", QUrl()},
      {"a local file is no web page", kTutorials, "TutorialsWebsite=file:///etc/passwd\r\n",
       QUrl()},
      {"a script is no web page", kTutorials, "TutorialsWebsite=javascript:alert(1)\r\n", QUrl()},
      {"the maker's site", kWebsite, "QuorvaneWebsite=https://www.example.invalid/\r\n",
       QUrl(QStringLiteral("https://www.example.invalid/"))},
      {"no maker's site", kWebsite, "TutorialsWebsite=https://example.invalid/\r\n", QUrl()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the command runs, as each case expects the address from its own settings.
    WriteDefaults(c.settings);
    // A new frame for each case, because a page that opens leaves its frame minimized.
    QWidget frame;
    frame.show();
    opened.clear();
    HelpCommands::Run(c.command, &frame);
    if (c.expected.isEmpty()) {
      EXPECT_TRUE(opened.empty());
      EXPECT_FALSE(frame.isMinimized());
    } else {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.expected);
      EXPECT_TRUE(frame.isMinimized());
    }
  }
}

TEST_F(HelpCommandsTest, SupportShowsTheContactOfTheConfigurationWhenThereIsOne) {
  const QString base = QStringLiteral("For technical support, please contact Quorvane.");
  // The file holds a backslash followed by an n, which the box is expected to show as a real line
  // break.
  WriteDefaults("SupportContact=Support desk\\nPhone 000\r\n");
  HelpCommands::Run(kSupport, nullptr);
  WriteDefaults("");
  HelpCommands::Run(kSupport, nullptr);
  // The contact follows the fixed text after a blank line; without a contact the fixed text stands
  // alone.
  EXPECT_EQ(boxes, (QStringList{base + QStringLiteral("\n\nSupport desk\nPhone 000"), base}));
  EXPECT_TRUE(opened.empty());
}

TEST_F(HelpCommandsTest, NothingWorksDuringTheWalkthrough) {
  // Both addresses are valid, so an empty list at the end is due to the walkthrough and not to
  // missing settings.
  WriteDefaults("TutorialsWebsite=https://example.invalid/\r\n"
                "QuorvaneWebsite=https://example.invalid/\r\n");
  app.walkthrough = true;
  QWidget frame;
  frame.show();
  for (int command : {kContextHelp, kContents, kIndex, kSearch, kTutorials, kSupport, kWebsite,
                      kAbout}) {
    HelpCommands::Run(command, &frame);
  }
  // Topics and help requests do not go through Run, so they are tried separately.
  ShowHelpTopic(817);
  OnHelpRequest(0);
  OnHelpRequest(1);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_FALSE(frame.isMinimized());
}

TEST_F(HelpCommandsTest, CommandsWithoutTheirPartsAreUnavailable) {
  // The update check is the frame's; the help bar's option needs the
  // program's settings, which this test has none of.
  for (int command : {kCheckUpdates, kHelpBar}) {
    SCOPED_TRACE(command);
    // Handling a command and having it available are separate answers: these two are recognised
    // but cannot run now.
    EXPECT_TRUE(Handles(command));
    EXPECT_FALSE(IsAvailable(command));
    // Running an unavailable command has to do nothing, even without a frame; the checks at the
    // end of the test cover this.
    HelpCommands::Run(command, nullptr);
  }
  // The toolbar labels belong to the main window's bars.
  EXPECT_FALSE(Handles(kToolbarLabels));
  for (int command : {kContextHelp, kContents, kIndex, kSearch, kTutorials, kSupport, kWebsite,
                      kAbout}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(IsAvailable(command));
  }
  EXPECT_FALSE(Handles(1906));
  EXPECT_FALSE(IsAvailable(1906));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HelpCommandsTest, TheHelpBarCommandFlipsItsOptionEvenWithoutTheFrame) {
  // Nothing is handed this object, yet its existence is enough to make the option available, in
  // contrast to the test before.
  Settings settings;
  settings.SetShowHelpBar(true);
  ASSERT_TRUE(IsAvailable(kHelpBar));
  // Starting from true, the first run gives false and the second gives true again.
  for (bool after : {false, true}) {
    HelpCommands::Run(kHelpBar, nullptr);
    EXPECT_EQ(settings.showHelpBar, after);
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(boxes.isEmpty());
}

}  // namespace
