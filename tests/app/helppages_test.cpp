// The help books the build puts beside the data folder: every help topic
// that the programs open has its page and section, every page is readable
// and reachable from the contents, and every link between pages resolves.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QUrl>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "util/helpbook.h"
#include "app/helpcommands.h"
#include "app/helptopics.h"
#include "app/settings.h"
#include "app/wizardlaunch.h"
#include "core/boxpanel.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "objects/plan/cadobject.h"
#include "support/fakeapp.h"
#include "tools/tool.h"
#include "tools/toolclasses.h"
#include "ui/entrydlgs.h"
#include "ui/propdlg.h"
#include "ui/tooltip.h"

namespace {

// The books of the programs, relative to the folder of the executables
// (where this test runs, as the programs do).
const char* const kBooks[] = {"help/", "help/dantrel/", "help/photo/"};

class HelpPagesTest : public testing::Test {
 protected:
  HelpPagesTest() {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qapp_ = std::make_unique<QApplication>(argc_, argv_);
    programFolder_ = QCoreApplication::applicationDirPath() + u'/';
  }

  QString BookFolder(const char* book) const { return programFolder_ + QString::fromLatin1(book); }

  // Where a link of a page leads: the file and the section ("" for the top).
  struct Target {
    QString file;
    QString section;
  };
  static Target Resolve(const QString& pagePath, const QString& href) {
    const QUrl url = QUrl::fromLocalFile(pagePath).resolved(QUrl(href));
    return {QDir::cleanPath(url.toLocalFile()), url.fragment()};
  }

  // The ids of a page, read once.
  const HelpBook::Page& PageAt(const QString& path) {
    auto found = pages_.find(path);
    if (found == pages_.end()) found = pages_.emplace(path, HelpBook::ReadPage(path)).first;
    return found->second;
  }

  // Fails unless the target is a readable page of the book with the
  // section named.
  void ExpectResolves(const HelpBook& book, const Target& target, const QString& from) {
    SCOPED_TRACE(from.toStdString());
    ASSERT_TRUE(book.Contains(QUrl::fromLocalFile(target.file))) << target.file.toStdString();
    const HelpBook::Page& page = PageAt(target.file);
    ASSERT_TRUE(page.read) << target.file.toStdString() << ": " << page.error.toStdString();
    if (!target.section.isEmpty()) {
      EXPECT_TRUE(page.ids.contains(target.section))
          << target.file.toStdString() << " has no section " << target.section.toStdString();
    }
  }

  std::map<QString, HelpBook::Page> pages_;
  QString programFolder_;

 private:
  int argc_ = 1;
  char name_[16] = "helppages_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> qapp_;
};

// Every topic number the design programs can open today: the general topic,
// the panels', the dialogs', the wizards', the tooltips' help links and the
// tools' context help.
std::set<int> TopicsTheProgramsOpen() {
  std::set<int> topics = {HelpCommands::kDefaultTopic, PropDlg::kHelpId,
                          BoxPanelData::kToolPanelId,  BoxPanelData::kSelectionPanelId,
                          AngleDistDlg::kHelpTopic,    EditViewsDlg::kHelpTopic};
  // The 3D design wizard is the photo edition's own: its topic is a number
  // of the photo edition's book.
  for (const WizardCommands::WizardInfo& wizard : WizardCommands::WizardTable())
    if (wizard.rule != WizardCommands::WizardRule::kDesigner) topics.insert(wizard.helpTopic);
  for (int key = 0; key <= 0xFFFF; ++key) {
    int helpId = 0;
    GetToolTipText(key, &helpId);
    if (helpId != 0) topics.insert(helpId);
  }
  // Every tool the program registers, made as the program makes it.
  FakeApp app;
  Settings settings;
  CreatorRegistry registry;
  std::vector<ControlCreator*> creators = ToolCreators();
  creators.push_back(GetCreatorTool());
  for (ControlCreator* creator : PlanObjectCreators()) creators.push_back(creator);
  RegisterAllCreators(registry, creators);
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  scene->Init(true);
  int tools = 0;
  for (const ClassInfo& info : ClassTable()) {
    if (!info.createsObjects || !IsClassDerivedFrom(info.id, kClassTool)) continue;
    ControlCreator* creator = registry.CreatorAt(info.id);
    if (!creator || IsStandInCreator(creator)) continue;
    Control* control = table.CreateControl(info.id);
    if (!control) continue;
    ++tools;
    if (const int topic = static_cast<Tool*>(control)->GetHelpTopic(); topic != 0) topics.insert(topic);
    table.DestroyControl(control);
  }
  table.DestroyAll();
  ControlTable::SetCurrent(previous);
  EXPECT_GT(tools, 0) << "no tool was made";
  topics.erase(0);  // 0 opens no help
  return topics;
}

TEST_F(HelpPagesTest, EveryTopicTheProgramsOpenHasItsPageAndSection) {
  const HelpBook book(BookFolder("help/"));
  const std::set<int> topics = TopicsTheProgramsOpen();
  // The tools' and the tooltips' topics are among them.
  for (int known : {563, 618, 647, 630, 817}) EXPECT_TRUE(topics.count(known)) << known;
  for (int topic : topics) {
    SCOPED_TRACE(topic);
    const QString target = book.TopicTarget(topic);
    ASSERT_FALSE(target.isEmpty()) << "no page for help topic " << topic;
    const QUrl url = book.TargetUrl(target);
    ExpectResolves(book, {QDir::cleanPath(url.toLocalFile()), url.fragment()},
                   QStringLiteral("topic %1").arg(topic));
    // The help command opens that page.
    EXPECT_EQ(HelpCommands::HelpViewerUrl(book.Folder() + QString::fromUtf16(HelpBook::kContentsPage),
                                          HelpCommands::kHelpTopic, static_cast<uint32_t>(topic)),
              url);
  }
}

TEST_F(HelpPagesTest, EveryTopicThePhotoEditionRenumbersHasItsPageInItsBook) {
  const HelpBook book(BookFolder("help/photo/"));
  std::set<int> topics = TopicsTheProgramsOpen();
  // The photo edition's general topic, which its context help opens.
  topics.insert(412);
  int renumbered = 0;
  for (int asked : topics) {
    const int topic = EditionHelpTopic(asked, Edition::Photo);
    if (topic == 0 || (topic == asked && asked != 412)) continue;
    ++renumbered;
    SCOPED_TRACE(asked);
    const QString target = book.TopicTarget(topic);
    ASSERT_FALSE(target.isEmpty()) << "no page for photo help topic " << topic;
    const QUrl url = book.TargetUrl(target);
    ExpectResolves(book, {QDir::cleanPath(url.toLocalFile()), url.fragment()},
                   QStringLiteral("photo topic %1").arg(topic));
  }
  EXPECT_GT(renumbered, 1);
}

TEST_F(HelpPagesTest, ThePhotoEditionsPanelAndWizardTopicsHaveTheirPages) {
  const HelpBook book(BookFolder("help/photo/"));
  // The topics its object panels report, for the add tools' options and
  // for the selection, and its own wizard's.
  std::set<int> topics = {223, 260, 319};
  for (int topic = 235; topic <= 252; ++topic) topics.insert(topic);
  for (const WizardCommands::WizardInfo& wizard : WizardCommands::WizardTable())
    if (wizard.rule == WizardCommands::WizardRule::kDesigner) topics.insert(wizard.helpTopic);
  EXPECT_TRUE(topics.count(294));
  for (int topic : topics) {
    SCOPED_TRACE(topic);
    const QString target = book.TopicTarget(topic);
    ASSERT_FALSE(target.isEmpty()) << "no page for photo help topic " << topic;
    const QUrl url = book.TargetUrl(target);
    ExpectResolves(book, {QDir::cleanPath(url.toLocalFile()), url.fragment()},
                   QStringLiteral("photo topic %1").arg(topic));
  }
}

TEST_F(HelpPagesTest, EveryBookIsReadableReachableAndItsLinksResolve) {
  for (const char* folder : kBooks) {
    SCOPED_TRACE(folder);
    const HelpBook book(BookFolder(folder));
    ASSERT_FALSE(book.Topics().empty());
    const std::vector<HelpBook::Link> contents = book.Contents();
    const std::vector<HelpBook::Link> index = book.Index();
    ASSERT_FALSE(contents.empty());
    ASSERT_FALSE(index.empty());

    // The topic map, the contents and the index lead to pages and sections.
    for (const auto& [topic, target] : book.Topics()) {
      const QUrl url = book.TargetUrl(target);
      ExpectResolves(book, {QDir::cleanPath(url.toLocalFile()), url.fragment()},
                     QStringLiteral("topic %1").arg(topic));
    }
    const QString contentsPage = book.Folder() + QString::fromUtf16(HelpBook::kContentsPage);
    const QString indexPage = book.Folder() + QString::fromUtf16(HelpBook::kIndexPage);
    std::set<QString> listed;
    for (const HelpBook::Link& link : contents) {
      EXPECT_FALSE(link.text.isEmpty()) << link.target.toStdString();
      const Target target = Resolve(contentsPage, link.target);
      ExpectResolves(book, target, QStringLiteral("contents: ") + link.text);
      listed.insert(target.file);
    }
    for (const HelpBook::Link& link : index) {
      EXPECT_FALSE(link.text.isEmpty()) << link.target.toStdString();
      ExpectResolves(book, Resolve(indexPage, link.target), QStringLiteral("index: ") + link.text);
    }

    // Every page of the folder reads, has a title, is in the contents, and
    // its links lead to pages of the book or to web pages.
    const QStringList files = QDir(book.Folder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
      const QString path = QDir::cleanPath(book.Folder() + name);
      SCOPED_TRACE(name.toStdString());
      const HelpBook::Page& page = PageAt(path);
      ASSERT_TRUE(page.read) << page.error.toStdString();
      EXPECT_FALSE(page.title.isEmpty());
      if (path != QDir::cleanPath(contentsPage) && path != QDir::cleanPath(indexPage)) {
        EXPECT_TRUE(listed.count(path)) << "not in the contents";
      }
      // An id names one section only.
      const std::set<QString> ids(page.ids.begin(), page.ids.end());
      EXPECT_EQ(ids.size(), static_cast<size_t>(page.ids.size()));
      for (const HelpBook::Link& link : page.links) {
        if (link.target.startsWith(QLatin1String("http"))) {
          EXPECT_TRUE(HelpCommands::WebAddress(link.target).isValid()) << link.target.toStdString();
          continue;
        }
        ExpectResolves(book, Resolve(path, link.target), link.target);
      }
    }
  }
}

// A page describes what the program does today: none says that something
// is not built, waits for a later version or is grayed for now.
TEST_F(HelpPagesTest, NoPageSaysAFeatureIsNotBuilt) {
  const char* const kPhrases[] = {"not built", "not yet", "built yet", "works yet",
                                  "later version", "comes later", "grayed in this version",
                                  "this page says what each will", "class=\"later\""};
  int pages = 0;
  for (const char* folder : kBooks) {
    const QString bookFolder = BookFolder(folder);
    for (const QString& name : QDir(bookFolder).entryList({QStringLiteral("*.html")}, QDir::Files)) {
      QFile file(bookFolder + name);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << (bookFolder + name).toStdString();
      ++pages;
      // Line breaks inside a sentence do not hide a phrase.
      const QString text = QString::fromUtf8(file.readAll())
                               .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
      for (const char* phrase : kPhrases) {
        EXPECT_FALSE(text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            << folder << name.toStdString() << " says \"" << phrase << '"';
      }
    }
  }
  EXPECT_GT(pages, 20);
}

}  // namespace
