/*
 * Reads a folder of help pages: a topic map that ties numbers to targets, a contents page, an
 * index page and single pages on request. The constructor loads the map once, and the URL
 * functions turn topics and views into local file addresses from it. Contents, Index and ReadPage
 * parse their page anew on each call with an XML stream reader, so pages must be well-formed XML.
 * Failures show up as empty results or as an error text in the returned page.
 */
#include "util/helpbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// The pages are small; anything much larger is not one of ours.
constexpr qint64 kHelpBookMaxFileSize = 4 * 1024 * 1024;

// A file that is too large or cannot be opened gives an empty array, just like an empty file. The
// map then has no topics, and the XML reader reports a premature end of the document.
QByteArray HelpBookReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kHelpBookMaxFileSize) return {};
  return file.read(kHelpBookMaxFileSize);
}

bool HelpBookHasClass(const QXmlStreamAttributes& attributes, const QString& wanted) {
  // The attribute is a space-separated list and names are compared whole: "toc" matches "main toc"
  // but not "toc2".
  const QStringList classes =
      attributes.value(QLatin1String("class")).toString().split(u' ', Qt::SkipEmptyParts);
  return classes.contains(wanted);
}

}  // namespace

HelpBook::HelpBook(const QString& folder) : folder_(folder) {
  // File names are appended directly, so the slash must be there. An empty folder stays empty, as
  // a lone slash would mean the file system root.
  if (!folder_.isEmpty() && !folder_.endsWith(u'/')) folder_ += u'/';
  const QString map = QString::fromUtf8(HelpBookReadFile(folder_ + QString::fromUtf16(kTopicMap)));
  // A line is a comment when it starts with '#' (a target may hold one).
  for (const QString& raw : map.split(u'\n')) {
    // Also strips the carriage return of CRLF files and folds tabs and repeated spaces into one
    // space, which the split into two fields relies on.
    const QString line = raw.simplified();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u' ');
    if (fields.size() != 2) continue;
    bool ok = false;
    const int topic = fields[0].toInt(&ok);
    // "12 deck.html#size" files "deck.html#size" under 12. When a topic is listed twice, the later
    // line wins.
    if (ok) topics_[topic] = fields[1];
  }
}

QString HelpBook::TopicTarget(int topic) const {
  const auto found = topics_.find(topic);
  return found == topics_.end() ? QString() : found->second;
}

QUrl HelpBook::TargetUrl(const QString& target) const {
  const qsizetype hash = target.indexOf(u'#');
  // The fragment is cut off first because fromLocalFile takes '#' as part of the file name.
  // "a.html#top" gives the file a.html with fragment "top"; "a.html#" gives no fragment.
  QUrl url = QUrl::fromLocalFile(folder_ + (hash < 0 ? target : target.left(hash)));
  if (hash >= 0 && hash + 1 < target.size()) url.setFragment(target.mid(hash + 1));
  return url;
}

QUrl HelpBook::ContentsUrl() const { return TargetUrl(QString::fromUtf16(kContentsPage)); }

QUrl HelpBook::IndexUrl() const { return TargetUrl(QString::fromUtf16(kIndexPage)); }

QUrl HelpBook::ViewUrl(int view, int topic) const {
  switch (view) {
    case kIndexView:
      return IndexUrl();
    case kTopicView: {
      const QString target = TopicTarget(topic);
      // A topic that is not in the map opens the contents page instead.
      return target.isEmpty() ? ContentsUrl() : TargetUrl(target);
    }
    default:
      return ContentsUrl();
  }
}

bool HelpBook::Contains(const QUrl& url) const {
  if (!url.isLocalFile() || folder_.isEmpty()) return false;
  const QString path = QDir::cleanPath(url.toLocalFile());
  // The trailing slash keeps "/help" from matching "/help2/a.html". Both paths are cleaned first,
  // so "/help/../x.html" is compared as "/x.html" and does not match.
  const QString folder = QDir::cleanPath(folder_) + u'/';
  return path.startsWith(folder);
}

std::vector<HelpBook::Link> HelpBook::Contents() const {
  return ListLinks(QString::fromUtf16(kContentsPage), QStringLiteral("toc"));
}

std::vector<HelpBook::Link> HelpBook::Index() const {
  return ListLinks(QString::fromUtf16(kIndexPage), QStringLiteral("index"));
}

std::vector<HelpBook::Link> HelpBook::ListLinks(const QString& page, const QString& listClass) const {
  std::vector<Link> links;
  QXmlStreamReader xml(HelpBookReadFile(folder_ + page));
  // How deep inside the wanted list the reader is (0: outside it).
  int listDepth = 0;
  // The link whose text is being read (-1: none).
  qsizetype open = -1;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement: {
        const QStringView name = xml.name();
        if (name == QLatin1String("ul")) {
          // Once inside the wanted list, nested lists count whatever their class, so that their
          // end tags bring the depth back correctly.
          if (listDepth > 0 || HelpBookHasClass(xml.attributes(), listClass)) ++listDepth;
        } else if (name == QLatin1String("a") && listDepth > 0 &&
                   xml.attributes().hasAttribute(QLatin1String("href"))) {
          // The last value is the nesting level: a link in the outermost list has depth 1 and gets
          // level 0.
          links.push_back({QString(), xml.attributes().value(QLatin1String("href")).toString(),
                           listDepth - 1});
          // An index, not a pointer, because a later push_back may move the elements.
          open = static_cast<qsizetype>(links.size()) - 1;
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        if (xml.name() == QLatin1String("ul") && listDepth > 0) {
          // The first list of the class is the whole list.
          if (--listDepth == 0) return links;
        } else if (xml.name() == QLatin1String("a") && open >= 0) {
          links[static_cast<size_t>(open)].text = links[static_cast<size_t>(open)].text.simplified();
          open = -1;
        }
        break;
      case QXmlStreamReader::Characters:
        // The text of one link can arrive in several pieces, for instance around a nested tag, so
        // it is appended here and tidied at the end tag.
        if (open >= 0) links[static_cast<size_t>(open)].text += xml.text();
        break;
      default:
        break;
    }
  }
  // An error before the list closes discards the links gathered so far. Once the list has closed,
  // the return above has already left, so the rest of the page is not parsed.
  if (xml.hasError()) links.clear();
  return links;
}

// Uses the path as given, without adding the book's folder. Ids and links are gathered from the
// whole page in document order, duplicates included.
HelpBook::Page HelpBook::ReadPage(const QString& path) {
  Page page;
  if (!QFileInfo::exists(path)) {
    page.error = QStringLiteral("missing");
    return page;
  }
  QXmlStreamReader xml(HelpBookReadFile(path));
  bool inTitle = false;
  // The link whose text is being read (-1: none).
  qsizetype open = -1;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement: {
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute(QLatin1String("id")))
          page.ids.append(attributes.value(QLatin1String("id")).toString());
        if (xml.name() == QLatin1String("title")) inTitle = true;
        if (xml.name() == QLatin1String("a") && attributes.hasAttribute(QLatin1String("href"))) {
          page.links.push_back({QString(), attributes.value(QLatin1String("href")).toString(), 0});
          open = static_cast<qsizetype>(page.links.size()) - 1;
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        if (xml.name() == QLatin1String("title")) inTitle = false;
        if (xml.name() == QLatin1String("a") && open >= 0) {
          Link& link = page.links[static_cast<size_t>(open)];
          link.text = link.text.simplified();
          open = -1;
        }
        break;
      case QXmlStreamReader::Characters:
        if (inTitle) page.title += xml.text();
        if (open >= 0) page.links[static_cast<size_t>(open)].text += xml.text();
        break;
      default:
        break;
    }
  }
  // After an error the title, ids and links read up to that point stay in the page, so callers
  // have to look at the error or at read before using them.
  if (xml.hasError()) {
    page.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return page;
  }
  page.title = page.title.simplified();
  page.read = true;
  return page;
}
