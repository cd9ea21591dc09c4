#pragma once
// A help book: a folder of HTML pages that the help viewer shows. Its
// contents page ("index.html") lists the pages in a nested list of class
// "toc", its index page ("helpindex.html") the keywords in a list of class
// "index", and its topic map ("topics.txt") names the page, and the
// section on it, that each help topic number opens:
//
//   # a comment line
//   1040  start.html#getting-started
//
// A later line for the same topic replaces an earlier one.
//
// The pages are well-formed XHTML, so that the book's own lists and links
// can be read without a browser engine. Reading never fails: a missing or
// damaged file gives an empty list.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <vector>

class HelpBook {
 public:
  static constexpr char16_t kContentsPage[] = u"index.html";
  static constexpr char16_t kIndexPage[] = u"helpindex.html";
  static constexpr char16_t kTopicMap[] = u"topics.txt";

  // One link of a list: its text, its target as written ("page.html#id")
  // and, in the contents, how deep its list is nested (0: top level).
  struct Link {
    QString text;
    QString target;
    int depth = 0;
  };

  // What one page holds.
  struct Page {
    bool read = false;  // the file exists and is well-formed
    QString error;      // why not, with the line
    QString title;
    QStringList ids;           // the id attributes, in page order
    std::vector<Link> links;   // every a element with an href, in page order
  };

  // The book in the folder (a trailing '/' is added when missing); the
  // topic map is read at once.
  explicit HelpBook(const QString& folder);

  const QString& Folder() const { return folder_; }
  // The page and section of a topic as the map writes it; empty when the
  // map has none.
  QString TopicTarget(int topic) const;
  const std::map<int, QString>& Topics() const { return topics_; }

  // A local file address of a target of this book ("page.html#id").
  QUrl TargetUrl(const QString& target) const;
  QUrl ContentsUrl() const;
  QUrl IndexUrl() const;

  // What a help request shows: the contents (view 1), the index (view 2),
  // the contents again for a search (view 3: the pages have no search
  // without a server), or the page of a topic (view 15; a topic the map
  // does not name shows the contents).
  enum View : int { kContentsView = 1, kIndexView = 2, kSearchView = 3, kTopicView = 15 };
  QUrl ViewUrl(int view, int topic) const;

  // Whether a file address lies inside the book's folder.
  bool Contains(const QUrl& url) const;

  // The entries of the contents page's "toc" list, nested lists included,
  // and of the index page's "index" list.
  std::vector<Link> Contents() const;
  std::vector<Link> Index() const;

  // Reads a page file.
  static Page ReadPage(const QString& path);

 private:
  std::vector<Link> ListLinks(const QString& page, const QString& listClass) const;

  QString folder_;
  std::map<int, QString> topics_;
};
