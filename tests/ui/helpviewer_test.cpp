// The program's help window over a small book: topics and contents entries
// open their page and section, links between pages are followed, web links
// go to the user's browser, a missing page or a link out of the book shows
// a message that names it, and the index narrows to a typed keyword.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <vector>

#include "util/helpbook.h"
#include "app/helpcommands.h"
#include "app/helpviewer.h"

namespace {

// Only the list of class "toc" may reach the tree. The plain list after it is a decoy: its link
// must not turn into a third top-level entry.
const char kContents[] = R"(<!DOCTYPE html>
<html><head><title>Book - Contents</title></head><body>
<h1>Contents</h1>
<ul class="toc">
  <li><a href="a.html">Alpha</a>
    <ul><li><a href="a.html#sec">Alpha section</a></li></ul>
  </li>
  <li><a href="b.html">Beta</a></li>
</ul>
<ul><li><a href="b.html">Not part of the contents</a></li></ul>
</body></html>
)";

// The entries are deliberately not in alphabetical order, because the narrowing test compares them
// in this order. "Ponds" and "Pools" share their first two letters and "Paths" does not.
const char kIndex[] = R"(<!DOCTYPE html>
<html><head><title>Book - Index</title></head><body>
<ul class="index">
  <li><a href="b.html#part">Ponds</a></li>
  <li><a href="a.html#sec">Pools</a></li>
  <li><a href="a.html">Paths</a></li>
</ul>
</body></html>
)";

// The links cover the four kinds of target: a section of an existing page, a web address, a page
// that is not written, and a page one folder above the book. The tests hand the same addresses to
// the browser instead of clicking here.
const char kPageA[] = R"(<!DOCTYPE html>
<html><head><title>Alpha</title></head><body>
<h1 id="top">Alpha</h1>
<p>First <a href="b.html#part">to beta</a>, <a href="https://example.invalid/more">the web</a>,
<a href="gone.html">a lost page</a>, <a href="../outside.html">outside</a>.</p>
<h2 id="sec">Section</h2><p>Alpha text.</p>
</body></html>
)";

const char kPageB[] = R"(<!DOCTYPE html>
<html><head><title>Beta</title></head><body>
<h1>Beta</h1><h2 id="part">Part</h2><p>Beta text.</p>
</body></html>
)";

class HelpViewerTest : public testing::Test {
 protected:
  // The folder keeps its trailing slash because file names are appended to it directly. It has to
  // be made before the first Write, as QFile does not create folders.
  HelpViewerTest() {
    folder = dir.path() + QStringLiteral("/help/");
    QDir().mkpath(folder);
    Write("index.html", kContents);
    Write("helpindex.html", kIndex);
    Write("a.html", kPageA);
    Write("b.html", kPageB);
    // Each line pairs a topic number with a page and section, so topic 5 leads to a.html#sec.
    Write("topics.txt", "5 a.html#sec\n6 b.html#part\n");
    // This page really exists, so a refusal to show it can only come from its place outside the
    // book and not from a missing file.
    Write("../outside.html", "<html><body><p>Secret</p></body></html>");
    // The opener is shared by the program and this one captures the fixture, so the destructor
    // must put the previous one back.
    previousOpener_ = HelpCommands::SetUrlOpener([this](const QUrl& url) {
      web.push_back(url);
      return true;
    });
  }
  ~HelpViewerTest() override { HelpCommands::SetUrlOpener(previousOpener_); }

  // A failed ASSERT returns from this function only. The constructor would carry on with the next
  // file, though the test is already marked as failed.
  void Write(const char* name, const char* text) {
    QFile file(folder + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // The section is set as a fragment because fromLocalFile would take a "#" in the name as part of
  // the path.
  QUrl Url(const char* name, const char* section = "") const {
    QUrl url = QUrl::fromLocalFile(folder + QString::fromLatin1(name));
    if (*section) url.setFragment(QString::fromLatin1(section));
    return url;
  }
  QString Shown(const HelpViewer& viewer) const { return viewer.Browser()->toPlainText(); }

  QTemporaryDir dir;
  QString folder;
  std::vector<QUrl> web;

 private:
  HelpCommands::UrlOpener previousOpener_;
};

TEST_F(HelpViewerTest, APageOpensWithTheBooksContentsAndIndexBesideIt) {
  HelpViewer viewer;
  viewer.Open(HelpCommands::HelpViewerUrl(folder + QStringLiteral("index.html"),
                                          HelpCommands::kHelpTopic, 5));
  EXPECT_EQ(viewer.Browser()->source(), Url("a.html", "sec"));
  EXPECT_TRUE(Shown(viewer).contains(QStringLiteral("Alpha text.")));
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Alpha"));

  // The contents list only, nested lists as children.
  QTreeWidget* tree = viewer.ContentsTree();
  // Two entries, although the page has three top-level links: the third stands in the decoy list.
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Alpha section"));
  EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Beta"));
  EXPECT_EQ(viewer.IndexList()->count(), 3);

  // A contents entry opens its page and section.
  emit tree->itemActivated(tree->topLevelItem(1), 0);
  EXPECT_EQ(viewer.Browser()->source(), Url("b.html"));
  // The child carries its own address, so it opens the section and not just its parent's page.
  emit tree->itemActivated(tree->topLevelItem(0)->child(0), 0);
  EXPECT_EQ(viewer.Browser()->source(), Url("a.html", "sec"));
}

TEST_F(HelpViewerTest, LinksBetweenPagesAreFollowedAndWebLinksGoToTheBrowser) {
  HelpViewer viewer;
  viewer.Open(Url("a.html"));
  // A link as the page writes it, relative to the page.
  viewer.Browser()->setSource(QUrl(QStringLiteral("b.html#part")));
  EXPECT_EQ(viewer.Browser()->source(), Url("b.html", "part"));
  EXPECT_TRUE(Shown(viewer).contains(QStringLiteral("Beta text.")));
  // Going back also puts a.html on show again, which the checks below rely on when they expect the
  // page to stay unchanged.
  viewer.Browser()->backward();
  EXPECT_EQ(viewer.Browser()->source(), Url("a.html"));

  viewer.Browser()->setSource(QUrl(QStringLiteral("https://example.invalid/more")));
  ASSERT_EQ(web.size(), 1u);
  EXPECT_EQ(web[0], QUrl(QStringLiteral("https://example.invalid/more")));
  EXPECT_EQ(viewer.Browser()->source(), Url("a.html"));
  // Other kinds of address are not followed at all.
  viewer.Browser()->setSource(QUrl(QStringLiteral("mailto:someone@example.invalid")));
  // The count is still 1 from the web link, so the mail address did not reach the opener either.
  EXPECT_EQ(web.size(), 1u);
  EXPECT_EQ(viewer.Browser()->source(), Url("a.html"));
}

TEST_F(HelpViewerTest, AMissingPageOrALinkOutOfTheBookShowsAMessageNamingIt) {
  // `says` is the wording that tells the two messages apart, and `names` is what the message must
  // name: the full path for the lost page, just the file name for the one outside.
  struct Case {
    const char* name;
    QUrl url;
    const char* says;
    QString names;
  };
  const std::vector<Case> cases = {
      {"a lost page", Url("gone.html"), "is missing", folder + QStringLiteral("gone.html")},
      {"out of the book", Url("../outside.html"), "not one of the help pages", QStringLiteral("outside.html")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new viewer, so text left by the case before cannot satisfy the checks.
    HelpViewer viewer;
    viewer.Open(Url("a.html"));
    viewer.Browser()->setSource(c.url);
    const QString shown = Shown(viewer);
    EXPECT_TRUE(shown.contains(QString::fromLatin1(c.says))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(c.names)) << shown.toStdString();
    // This word occurs only in outside.html, so its absence shows that the page was not loaded
    // behind the message.
    EXPECT_FALSE(shown.contains(QStringLiteral("Secret")));
  }
  // The whole book missing: the message names the contents page.
  HelpViewer viewer;
  viewer.Open(QUrl::fromLocalFile(dir.path() + QStringLiteral("/nohelp/index.html")));
  EXPECT_TRUE(Shown(viewer).contains(QStringLiteral("is missing")));
  EXPECT_TRUE(Shown(viewer).contains(QStringLiteral("nohelp/index.html")));
  EXPECT_EQ(viewer.ContentsTree()->topLevelItemCount(), 0);
}

TEST_F(HelpViewerTest, TheIndexNarrowsToTheTypedKeyword) {
  HelpViewer viewer;
  viewer.Open(Url("index.html"));
  // Collects the entries a user would see. Rows that the filter hides can still be in the list, so
  // count() alone would not tell.
  auto shownEntries = [&viewer] {
    QStringList entries;
    for (int i = 0; i < viewer.IndexList()->count(); ++i) {
      if (!viewer.IndexList()->item(i)->isHidden()) entries.append(viewer.IndexList()->item(i)->text());
    }
    return entries;
  };
  // Capitals are typed on purpose: "PO" must find "Ponds" and "Pools" whatever the case, and leave
  // out "Paths".
  viewer.IndexFilter()->setText(QStringLiteral("PO"));
  EXPECT_EQ(shownEntries(), (QStringList{"Ponds", "Pools"}));
  viewer.IndexFilter()->clear();
  EXPECT_EQ(shownEntries(), (QStringList{"Ponds", "Pools", "Paths"}));
  emit viewer.IndexList()->itemActivated(viewer.IndexList()->item(0));
  EXPECT_EQ(viewer.Browser()->source(), Url("b.html", "part"));
}

TEST_F(HelpViewerTest, OneWindowServesEveryRequestUntilItIsClosed) {
  HelpViewer* first = HelpViewer::ShowPage(Url("a.html"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // The second request must return the same window and only change its page.
  EXPECT_EQ(HelpViewer::ShowPage(Url("b.html")), first);
  EXPECT_EQ(first->Browser()->source(), Url("b.html"));
  first->close();
  // The window is deleted by a deferred delete event, which has to be delivered by hand here as no
  // event loop is running. `first` dangles afterwards, so only Current() is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(HelpViewer::Current(), nullptr);
}

}  // namespace
