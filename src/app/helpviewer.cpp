/*
 * Shows help pages in a single window with the contents tree and the index beside them. ShowPage
 * finds or makes the window, Open loads the book of the page's folder when it changes, and the
 * browser then fetches the page. Clicks in the tree, the index and a page lead to the browser's
 * setSource, from where doSetSource decides whether an address is followed and loadResource
 * whether its text is shown. The window owns the book; the browser holds a plain pointer to it.
 */
#include "app/helpviewer.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "app/app.h"
#include "app/helpcommands.h"

namespace {

// A QPointer turns null by itself when the window is deleted, so after a close ShowPage makes a
// new window rather than using a dead pointer.
QPointer<HelpViewer>& TheViewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

// A page of the viewer's own, with a link back to the contents when there
// is a book.
QString MessageHtml(const QString& title, const QString& text, const HelpBook* book) {
  // The title is escaped here, but the text goes in as HTML, so callers must escape whatever they
  // put into it. One call fills both places, so a "%1" inside a file name is not replaced again.
  QString html = QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1><p>%2</p>")
                     .arg(title.toHtmlEscaped(), text);
  if (book) {
    html += QStringLiteral("<p><a href=\"%1\">Contents</a></p>")
                .arg(book->ContentsUrl().toString().toHtmlEscaped());
  }
  return html + QStringLiteral("</body></html>");
}

// Ends in "/" because Open compares it with the book's Folder() as plain text.
QString FolderOf(const QUrl& page) {
  return QFileInfo(page.toLocalFile()).absolutePath() + u'/';
}

constexpr int kTargetRole = Qt::UserRole;

}  // namespace

// ---- The browser pane.

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenExternalLinks(false);
  setOpenLinks(true);
}

QString HelpBrowser::MissingPageHtml(const QString& path, const QString& folder) const {
  return MessageHtml(
      QStringLiteral("Help page not found"),
      QStringLiteral("The help page <b>%1</b> is missing. The help pages are installed with the "
                     "program, in the folder %2; installing the program again brings them back.")
          .arg(path.toHtmlEscaped(), folder.toHtmlEscaped()),
      book_);
}

// Returns the text of a page, or a message page in its place, so the browser has something to show
// even when the file cannot be read. Other resource types are left to QTextBrowser.
QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::HtmlResource) return QTextBrowser::loadResource(type, name);
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  const QString folder = book_ ? book_->Folder() : QString();
  if (!book_ || !book_->Contains(url)) {
    return MessageHtml(QStringLiteral("Not a help page"),
                       QStringLiteral("The link leads to <b>%1</b>, which is not one of the help "
                                      "pages; it is not shown here.")
                           .arg(url.toString(QUrl::PreferLocalFile).toHtmlEscaped()),
                       book_);
  }
  QFile file(url.toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) return MissingPageHtml(url.toLocalFile(), folder);
  return QString::fromUtf8(file.readAll());
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  const QString scheme = url.scheme().toLower();
  // Web pages open in the user's browser; other kinds of address (mail,
  // scripts) are not followed.
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    HelpCommands::OpenWebAddress(url.toString());
    return;
  }
  // An empty address passes on to the base class; anything else still here must be a local file.
  // Whether that file belongs to the book is decided later, in loadResource.
  if (!url.isEmpty() && !url.isLocalFile()) return;
  QTextBrowser::doSetSource(url, type);
}

// ---- The window.

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  // An open help window does not keep the program running once its other windows are closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setObjectName(QStringLiteral("HelpViewer"));

  tabs_ = new QTabWidget;
  contents_ = new QTreeWidget;
  contents_->setHeaderHidden(true);
  tabs_->addTab(contents_, QStringLiteral("Contents"));
  auto* indexPane = new QWidget;
  auto* indexLayout = new QVBoxLayout(indexPane);
  indexLayout->setContentsMargins(0, 0, 0, 0);
  filter_ = new QLineEdit;
  filter_->setPlaceholderText(QStringLiteral("Type a keyword"));
  filter_->setClearButtonEnabled(true);
  index_ = new QListWidget;
  indexLayout->addWidget(filter_);
  indexLayout->addWidget(index_);
  tabs_->addTab(indexPane, QStringLiteral("Index"));

  browser_ = new HelpBrowser;
  auto* back = new QPushButton(QStringLiteral("Back"));
  auto* forward = new QPushButton(QStringLiteral("Forward"));
  auto* home = new QPushButton(QStringLiteral("Contents"));
  back->setEnabled(false);
  forward->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(forward);
  buttons->addWidget(home);
  buttons->addStretch();
  auto* pagePane = new QWidget;
  auto* pageLayout = new QVBoxLayout(pagePane);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addLayout(buttons);
  pageLayout->addWidget(browser_);

  auto* splitter = new QSplitter;
  splitter->addWidget(tabs_);
  splitter->addWidget(pagePane);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 660});
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(splitter);
  resize(920, 660);

  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
  connect(home, &QPushButton::clicked, this, [this] {
    if (book_) browser_->setSource(book_->ContentsUrl());
  });
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
  });
  // Entries without a target do nothing, and neither does a click before a book is loaded.
  auto openItem = [this](const QString& target) {
    if (book_ && !target.isEmpty()) browser_->setSource(book_->TargetUrl(target));
  };
  connect(contents_, &QTreeWidget::itemActivated, this,
          [openItem](QTreeWidgetItem* item) { openItem(item->data(0, kTargetRole).toString()); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [openItem](QTreeWidgetItem* item) { openItem(item->data(0, kTargetRole).toString()); });
  connect(index_, &QListWidget::itemActivated, this,
          [openItem](QListWidgetItem* item) { openItem(item->data(kTargetRole).toString()); });
  connect(index_, &QListWidget::itemClicked, this,
          [openItem](QListWidgetItem* item) { openItem(item->data(kTargetRole).toString()); });
  connect(filter_, &QLineEdit::textChanged, this, &HelpViewer::FilterIndex);
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::LoadBook(const QString& folder) {
  // This assignment deletes the old book, so the browser is given the new pointer before anything
  // can make it read a page.
  book_ = std::make_unique<HelpBook>(folder);
  browser_->SetBook(book_.get());
  browser_->clearHistory();

  contents_->clear();
  // The items by depth: a deeper entry hangs under the last shallower one.
  std::vector<QTreeWidgetItem*> parents;
  for (const HelpBook::Link& link : book_->Contents()) {
    // Never deeper than the chain of open items allows, so a skipped level does not leave an item
    // without a parent. Depths 0, 2, 1 give a top item, then the 2 lowered to 1 and hung under it,
    // then the chain cut back to one item and the last entry placed beside the second.
    const size_t depth = std::min(static_cast<size_t>(link.depth), parents.size());
    parents.resize(depth);
    auto* item = depth == 0 ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.back());
    item->setText(0, link.text);
    item->setData(0, kTargetRole, link.target);
    parents.push_back(item);
  }
  contents_->expandAll();

  index_->clear();
  for (const HelpBook::Link& link : book_->Index()) {
    auto* item = new QListWidgetItem(link.text, index_);
    item->setData(kTargetRole, link.target);
  }
  // New items start visible, so a keyword still standing in the filter is applied to them again.
  FilterIndex(filter_->text());
}

// Items are hidden, not removed, so clearing the filter brings them all back; a filter of blanks
// counts as empty.
void HelpViewer::FilterIndex(const QString& text) {
  const QString wanted = text.trimmed();
  for (int i = 0; i < index_->count(); ++i) {
    QListWidgetItem* item = index_->item(i);
    item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive));
  }
}

void HelpViewer::Open(const QUrl& page) {
  const QString folder = FolderOf(page);
  // The book must be in place before setSource, since loadResource refuses pages that are not in
  // the current book. Another page of the same folder keeps the book, the tree and the history.
  if (!book_ || book_->Folder() != folder) LoadBook(folder);
  browser_->setSource(page);
}

HelpViewer* HelpViewer::ShowPage(const QUrl& page) {
  QPointer<HelpViewer>& viewer = TheViewer();
  if (!viewer) {
    // The window closes with the program's main window.
    QWidget* owner = App::Get() ? App::Get()->MainWindow() : nullptr;
    viewer = new HelpViewer(owner);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
  }
  viewer->Open(page);
  // A plain show would leave a minimised window minimised.
  if (viewer->isMinimized()) viewer->showNormal();
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}

HelpViewer* HelpViewer::Current() { return TheViewer(); }
