// Dantrel's help: the book's pages for every topic the window opens, the
// fall-back to the contents, and the main window's help commands reaching
// the desktop with the right page of the book in the program folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

#include "piceditor/app/app.h"
#include "piceditor/app/control.h"
#include "piceditor/app/strings.h"
#include "piceditor/appfixture.h"
#include "piceditor/window/apphelp.h"
#include "piceditor/window/appstart.h"
#include "piceditor/window/appwin.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "util/appservices.h"
#include "util/helpbook.h"

namespace {

// The book as the sources hold it (the build copies it beside the program),
// found from the test data folder (tests/data) or this file.
QString AppHelpTestSourceBook() {
  // Both ways lead to the source root by going up two folders, from tests/data or from this file's
  // own folder. The result ends in a slash because callers append page names directly.
  const QByteArray data = qgetenv("HORTANE_TEST_DATA");
  const QString root = !data.isEmpty()
                           ? QString::fromLocal8Bit(data) + QStringLiteral("/../..")
                           : QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                                 QStringLiteral("/../..");
  return QDir::cleanPath(QDir(root).absoluteFilePath(QStringLiteral("data/help/dantrel"))) + u'/';
}

class AppHelpTestServices : public AppServices {
 public:
  QString ProgramFolder() const override { return folder; }
  // Empty until a test sets it, which stands for a program whose folder is not known.
  QString folder;
};

// Records the pages handed to the desktop while it lives.
class AppHelpTestOpener {
 public:
  // The setter hands back the opener it replaces, and the destructor puts that one back. The
  // lambda holds this object's address, so the object must stay where it is while installed.
  AppHelpTestOpener() {
    previous_ = dantrel::SetHelpUrlOpener([this](const QUrl& url) {
      opened.push_back(url);
      // True reports the page as opened, so the caller sees a success although no browser starts.
      return true;
    });
  }
  ~AppHelpTestOpener() { dantrel::SetHelpUrlOpener(std::move(previous_)); }
  std::vector<QUrl> opened;

 private:
  dantrel::HelpUrlOpener previous_;
};

TEST(DantrelHelpBook, EveryTopicTheWindowOpensHasAPageOfItsOwn) {
  const QString folder = AppHelpTestSourceBook();
  ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("topics.txt"))) << folder.toStdString();
  // The set drops topics shared by several buttons. The default topic is added by hand because it
  // need not belong to a button, and a button with help 0 has no topic.
  std::set<int> topics{dantrel::strings::kDefaultHelpTopic};
  for (const auto* table : {&dantrel::AppWin::TopButtons(), &dantrel::AppWin::LeftButtons()})
    for (const dantrel::AppToolButton& button : *table)
      if (button.help != 0) topics.insert(button.help);
  // A topic missing from the book falls back to the contents, so a page equal to this address
  // means that the book has no entry for it.
  const QUrl contents = dantrel::HelpPageUrl(folder, HelpBook::kContentsView, 0);
  for (int topic : topics) {
    SCOPED_TRACE(topic);
    const QUrl page = dantrel::HelpPageUrl(folder, HelpBook::kTopicView, topic);
    EXPECT_NE(page, contents) << "the book names no page for the topic";
    EXPECT_TRUE(QFileInfo(page.toLocalFile()).isFile()) << page.toString().toStdString();
  }
  // And every page the book's own map names is there.
  const HelpBook book(folder);
  ASSERT_FALSE(book.Topics().empty());
  for (const auto& [topic, target] : book.Topics()) {
    SCOPED_TRACE(topic);
    // toLocalFile leaves out the part after #, so a target that jumps to a place within a page is
    // checked by its file alone.
    EXPECT_TRUE(QFileInfo(book.TargetUrl(target).toLocalFile()).isFile()) << target.toStdString();
  }
}

TEST(DantrelHelpBook, EachRequestOpensItsPageAndAnUnknownTopicTheContents) {
  const QString folder = AppHelpTestSourceBook();
  struct Case {
    int view;
    int topic;
    const char* page;
  };
  // The last three rows ask for topics the book does not hold, a large number, zero and a negative
  // one, and each must fall back to index.html rather than fail.
  const Case cases[] = {
      {HelpBook::kContentsView, 0, "index.html"},
      {HelpBook::kIndexView, 0, "helpindex.html"},
      // No search without a server: the contents.
      {HelpBook::kSearchView, 0, "index.html"},
      {HelpBook::kTopicView, 1226, "fill.html"},
      {HelpBook::kTopicView, dantrel::strings::kDefaultHelpTopic, "dantrel.html"},
      {HelpBook::kTopicView, 987654, "index.html"},
      {HelpBook::kTopicView, 0, "index.html"},
      {HelpBook::kTopicView, -1, "index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.topic);
    const QUrl url = dantrel::HelpPageUrl(folder, c.view, c.topic);
    EXPECT_EQ(url.toLocalFile(), folder + QString::fromLatin1(c.page));
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile());
  }
}

class DantrelHelpWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The canonical path resolves links in the temporary folder's name, so the addresses expected
    // later match even where the system reaches that folder through a link.
    services_.folder = QDir(dir_.path()).canonicalPath() + u'/';
    book_ = services_.folder + QStringLiteral("help/dantrel/");
    ASSERT_TRUE(QDir().mkpath(book_));
    QFile map(book_ + QStringLiteral("topics.txt"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    // Each line of the map is a topic number, a space and a target, which may carry a # part. The
    // pages themselves are not created, since the window test compares addresses only.
    map.write("1226 fill.html\n1210 dantrel.html#start\n");
    map.close();
    previousServices_ = SetAppServices(&services_);
    profile_ = dantreltest::FreshProfile();
    dantrel::App::SetFatalHandler([](const QString&) {});
  }
  void TearDown() override {
    // The program goes first, while the services and profile it runs on still exist. The global
    // services pointer is then restored, because services_ dies with the fixture.
    program_.reset();
    SetAppServices(previousServices_);
    dantrel::App::SetFatalHandler({});
    dantrel::CreatorRegistry::Instance().Clear();
  }

  // The program with the window's own help: only messages are scripted.
  dantrel::AppWin& Start() {
    dantrel::AppWinParts parts;
    // Only the message part is filled in, so help takes the window's real path down to the opener.
    // Each message gets its default answer at once and cannot hold up the test.
    parts.message = [](const QString&, unsigned type) { return platform::DefaultAnswer(type); };
    program_ = std::make_unique<dantrel::EditorProgram>(profile_.get(), parts);
    EXPECT_TRUE(program_->InitInstance({QStringLiteral("dantrel")}));
    return *program_->Window();
  }

  QTemporaryDir dir_;
  AppHelpTestServices services_;
  AppServices* previousServices_ = nullptr;
  QString book_;
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<dantrel::EditorProgram> program_;
};

TEST_F(DantrelHelpWindow, HelpCommandsAndTopicsOpenTheBookInTheProgramFolder) {
  // The opener is installed before the program starts, so a page opened during start-up would show
  // up as an extra entry in the final comparison.
  AppHelpTestOpener opener;
  dantrel::AppWin& window = Start();
  // The help commands do nothing without a scene, so this is checked before they are sent.
  ASSERT_NE(program_->TheApp().CurrentScene(), nullptr);
  window.OnControlCommand(1100);   // Contents
  window.OnControlCommand(57666);  // Index
  window.OnControlCommand(1102);   // Search
  window.ShowHelpTopic(1226);
  window.ShowHelpTopic(1210);
  window.ShowHelpTopic(4321);      // not in the book
  // Six requests give six addresses in the same order. The search has no page of its own and topic
  // 4321 is not in the map, so the third and the last are both the contents.
  const std::vector<QUrl> expected = {
      QUrl::fromLocalFile(book_ + QStringLiteral("index.html")),
      QUrl::fromLocalFile(book_ + QStringLiteral("helpindex.html")),
      QUrl::fromLocalFile(book_ + QStringLiteral("index.html")),
      QUrl::fromLocalFile(book_ + QStringLiteral("fill.html")),
      [this] {
        QUrl url = QUrl::fromLocalFile(book_ + QStringLiteral("dantrel.html"));
        // The fragment is set on its own because fromLocalFile would take a # in the path as part
        // of the file name.
        url.setFragment(QStringLiteral("start"));
        return url;
      }(),
      QUrl::fromLocalFile(book_ + QStringLiteral("index.html")),
  };
  EXPECT_EQ(opener.opened, expected);
}

TEST(DantrelHelpOpen, WithoutAProgramFolderNothingOpens) {
  AppHelpTestServices services;  // no folder
  AppServices* previous = SetAppServices(&services);
  AppHelpTestOpener opener;
  EXPECT_FALSE(dantrel::ShowEditorHelp(HelpBook::kContentsView, 0));
  EXPECT_TRUE(opener.opened.empty());
  // This folder has no slash at its end, unlike the one in the window tests, so the slash before
  // help must be added when the path is joined.
  services.folder = QStringLiteral("/opt/somewhere");
  EXPECT_TRUE(dantrel::ShowEditorHelp(HelpBook::kIndexView, 0));
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0],
            QUrl::fromLocalFile(QStringLiteral("/opt/somewhere/help/dantrel/helpindex.html")));
  // The services object is local, so the global pointer has to leave it before the test returns.
  SetAppServices(previous);
}

}  // namespace
