#pragma once
// The program's own help window: the pages of a help book (helpbook.h) in a
// text browser, with the book's contents and index beside it, links between
// pages, Back, Forward and Contents, and a clear message in place of a page
// that is missing. Web links in a page go to the user's browser; nothing
// outside the book's folder is shown.
//
// One window serves the whole run; opening a page shows and raises it.

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "util/helpbook.h"

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;

// The browser pane: it reads the pages of one book only.
class HelpBrowser : public QTextBrowser {
 public:
  explicit HelpBrowser(QWidget* parent = nullptr);

  void SetBook(const HelpBook* book) { book_ = book; }
  // The page text shown in place of a page that cannot be read.
  QString MissingPageHtml(const QString& path, const QString& folder) const;

  QVariant loadResource(int type, const QUrl& name) override;

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

 private:
  const HelpBook* book_ = nullptr;
};

class HelpViewer : public QWidget {
 public:
  explicit HelpViewer(QWidget* parent = nullptr);
  ~HelpViewer() override;

  // Shows the page (a local file address, with its section as fragment) of
  // the book in the page's folder.
  void Open(const QUrl& page);

  // The one window of the program, made on first use over the main window,
  // showing the page; it is shown and raised.
  static HelpViewer* ShowPage(const QUrl& page);
  // The window when one has been made and not yet closed.
  static HelpViewer* Current();

  HelpBrowser* Browser() const { return browser_; }
  QTreeWidget* ContentsTree() const { return contents_; }
  QListWidget* IndexList() const { return index_; }
  QLineEdit* IndexFilter() const { return filter_; }
  const HelpBook* Book() const { return book_.get(); }

 private:
  void LoadBook(const QString& folder);
  void FilterIndex(const QString& text);

  std::unique_ptr<HelpBook> book_;
  HelpBrowser* browser_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QListWidget* index_ = nullptr;
};
