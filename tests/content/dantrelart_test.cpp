// The picture editor's drawn pictures and its help book: every picture at
// the size its control expects, the tool bar strips laid out cell by cell
// with masks that match, transparent parts in the key colour with no edge
// pixel that would read as the key by accident, cursors whose hot spot lies
// on their drawing, and a help page for every topic the editor opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "content/contentgen.h"

namespace {

constexpr QRgb kArtTestKey = 0x00FF00FF;

// The editor's transparency rule: a pixel is transparent when its colour
// bits match the key under the mask.
bool ArtTestReadsAsKey(QRgb pixel) { return (pixel & 0x00CCCCCC) == 0x00CC00CC; }

class DantrelArtTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder_->isValid());
    ContentWriter out(folder_->path());
    GenerateDantrelArt(out);
    failures_ = out.Failures();
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static QImage Picture(int id) {
    return QImage(folder_->path() + QStringLiteral("/dantrel/") + BitmapResourcePath(id));
  }
  static QImage Cursor(int id) {
    return QImage(folder_->path() + QStringLiteral("/dantrel/") + CursorResourcePath(id));
  }

  static std::unique_ptr<QTemporaryDir> folder_;
  static QStringList failures_;
};

std::unique_ptr<QTemporaryDir> DantrelArtTest::folder_;
QStringList DantrelArtTest::failures_;

// What one rectangle of a colour strip and its mask hold.
struct ArtTestCell {
  int covered = 0;          // mask pixels above zero
  long coverage = 0;        // sum of the mask's red channel
  int maxSpread = 0;        // largest channel spread of a covered colour pixel
  double meanLight = 0;     // mean lightness of the covered colour pixels
  bool maskGrey = true;     // every mask pixel is grey
};

ArtTestCell ArtTestMeasure(const QImage& colour, const QImage& mask, const QRect& r) {
  ArtTestCell cell;
  double light = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb m = mask.pixel(x, y);
      if (qRed(m) != qGreen(m) || qRed(m) != qBlue(m)) cell.maskGrey = false;
      if (qRed(m) == 0) continue;
      const QRgb c = colour.pixel(x, y);
      ++cell.covered;
      cell.coverage += qRed(m);
      const int high = std::max({qRed(c), qGreen(c), qBlue(c)});
      const int low = std::min({qRed(c), qGreen(c), qBlue(c)});
      cell.maxSpread = std::max(cell.maxSpread, high - low);
      light += (high + low) / 2.0;
    }
  }
  if (cell.covered) cell.meanLight = light / cell.covered;
  return cell;
}

TEST_F(DantrelArtTest, EveryPictureHasTheSizeItsControlDrawsItAt) {
  EXPECT_TRUE(failures_.isEmpty()) << failures_.join(u' ').toStdString();
  struct Case {
    int id, width, height;
    const char* what;
  };
  const Case cases[] = {
      {2061, 128, 30, "frame strip"},     {2060, 128, 30, "frame mask"},
      {2063, 1920, 30, "icon strip"},     {2062, 1920, 30, "icon mask"},
      {2016, 16, 16, "check: checked"},   {2020, 16, 16, "check: unchecked"},
      {2019, 16, 16, "check: mixed"},     {2017, 16, 16, "check: disabled"},
      {2036, 16, 16, "radio: checked"},   {2040, 16, 16, "radio: unchecked"},
      {2039, 16, 16, "radio: mixed"},     {2037, 16, 16, "radio: disabled"},
      {2041, 16, 16, "slider thumb"},     {2056, 11, 11, "left spin pressed"},
      {2057, 11, 11, "left spin"},        {2058, 11, 11, "right spin pressed"},
      {2059, 11, 11, "right spin"},       {2023, 16, 16, "help icon"},
      {2093, 14, 14, "close mark hot"},   {2094, 14, 14, "close mark"},
      {2087, 530, 348, "about picture"},  {500, 256, 256, "program icon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage picture = Picture(c.id);
    ASSERT_FALSE(picture.isNull()) << c.id;
    EXPECT_EQ(picture.size(), QSize(c.width, c.height)) << c.id;
  }
  // The 20-pixel strip: whole icons side by side, with real alpha.
  const QImage small = Picture(2095);
  ASSERT_FALSE(small.isNull());
  EXPECT_EQ(small.height(), 20);
  EXPECT_EQ(small.width() % 20, 0);
  EXPECT_GE(small.width(), 80);
  EXPECT_TRUE(small.hasAlphaChannel());
}

TEST_F(DantrelArtTest, IconStripHoldsThirtyDistinctIconsEachWithAGreyerDisabledCell) {
  const QImage colour = Picture(2063), mask = Picture(2062);
  ASSERT_FALSE(colour.isNull());
  ASSERT_EQ(colour.size(), mask.size());
  std::set<QByteArray> seen;
  for (int n = 0; n < 30; ++n) {
    SCOPED_TRACE(n);
    const QRect normalCell(64 * n, 0, 32, 30), disabledCell(64 * n + 32, 0, 32, 30);
    const ArtTestCell normal = ArtTestMeasure(colour, mask, normalCell);
    const ArtTestCell disabled = ArtTestMeasure(colour, mask, disabledCell);
    EXPECT_TRUE(normal.maskGrey && disabled.maskGrey);
    // Each icon is drawn and legible: a fair share of its cell is covered.
    EXPECT_GT(normal.covered, 30);
    EXPECT_GT(disabled.covered, 30);
    // Disabled: grey, lighter and fainter than the normal icon.
    EXPECT_LE(disabled.maxSpread, 2);
    EXPECT_LT(disabled.coverage, normal.coverage);
    EXPECT_GT(disabled.meanLight, normal.meanLight);
    // No icon repeats another (a wrong or missing drawing would).
    const QImage cell = mask.copy(normalCell);
    const QByteArray bytes(reinterpret_cast<const char*>(cell.constBits()),
                           static_cast<int>(cell.sizeInBytes()));
    EXPECT_TRUE(seen.insert(bytes).second) << "icon " << n << " repeats an earlier one";
  }
}

TEST_F(DantrelArtTest, FrameStripShowsHotAndPressedFacesOverAClearNormalAndDisabledCell) {
  const QImage colour = Picture(2061), mask = Picture(2060);
  ASSERT_FALSE(colour.isNull());
  ASSERT_EQ(colour.size(), mask.size());
  ArtTestCell cells[4];
  for (int i = 0; i < 4; ++i) cells[i] = ArtTestMeasure(colour, mask, QRect(32 * i, 0, 32, 30));
  for (const ArtTestCell& cell : cells) EXPECT_TRUE(cell.maskGrey);
  // The bar's own background shows through the normal and disabled buttons.
  EXPECT_EQ(cells[0].covered, 0);
  EXPECT_EQ(cells[3].covered, 0);
  // The hot and pressed faces cover the whole button and look different:
  // pressed reads darker.
  EXPECT_GT(cells[1].covered, 32 * 30 * 9 / 10);
  EXPECT_GT(cells[2].covered, 32 * 30 * 9 / 10);
  EXPECT_LT(cells[2].meanLight, cells[1].meanLight);
}

TEST_F(DantrelArtTest, KeyedPicturesAreTransparentAroundTheirDrawingAndNowhereElseByAccident) {
  struct Case {
    int id;
    bool blank;        // all key: the control's tile alone shows
    bool cornersKey;   // the corners are transparent
  };
  const Case cases[] = {
      {2016, false, true}, {2020, true, true},  {2019, false, true}, {2017, false, true},
      {2036, false, true}, {2040, true, true},  {2039, false, true}, {2037, false, true},
      {2041, false, true}, {2056, false, false}, {2057, false, false}, {2058, false, false},
      {2059, false, false}, {2023, false, true}, {2093, false, true}, {2094, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const QImage picture = Picture(c.id).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    int keyed = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y) & 0x00FFFFFF;
        if (pixel == kArtTestKey) {
          ++keyed;
          continue;
        }
        // A blended edge pixel near magenta would vanish or show pink.
        EXPECT_FALSE(ArtTestReadsAsKey(pixel)) << x << "," << y;
      }
    }
    const int all = picture.width() * picture.height();
    if (c.blank) {
      EXPECT_EQ(keyed, all);
    } else {
      EXPECT_LT(keyed, all);
    }
    if (c.cornersKey) {
      const int r = picture.width() - 1, b = picture.height() - 1;
      for (const QPoint& corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
        EXPECT_EQ(picture.pixel(corner) & 0x00FFFFFF, kArtTestKey);
    }
  }
  // The pressed spin arrows differ from the normal ones.
  EXPECT_NE(Picture(2056), Picture(2057));
  EXPECT_NE(Picture(2058), Picture(2059));
  // The close mark lights up when hot.
  EXPECT_NE(Picture(2093), Picture(2094));
}

TEST_F(DantrelArtTest, SmallIconsOfTheSelectionModesAreDrawnOnRealTransparency) {
  const QImage strip = Picture(2095).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(strip.isNull());
  std::set<QByteArray> seen;
  for (int i = 0; i < strip.width() / 20; ++i) {
    SCOPED_TRACE(i);
    const QImage icon = strip.copy(20 * i, 0, 20, 20);
    int opaque = 0, clear = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const int a = qAlpha(icon.pixel(x, y));
        opaque += a > 200;
        clear += a == 0;
      }
    EXPECT_GT(opaque, 10);
    EXPECT_GT(clear, 20);  // the toggle's face shows around the icon
    const QByteArray bytes(reinterpret_cast<const char*>(icon.constBits()),
                           static_cast<int>(icon.sizeInBytes()));
    EXPECT_TRUE(seen.insert(bytes).second);
  }
}

TEST_F(DantrelArtTest, AboutPictureLeavesACalmLightPlaceForTheVersionText) {
  const QImage about = Picture(2087).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(about.isNull());
  // The box writes the version in grey 100 into this rectangle: its
  // background must be light and even so the text reads.
  int lightest = 0, darkest = 255;
  for (int y = 327; y < 337; ++y)
    for (int x = 196; x < 290; ++x) {
      const int v = qGray(about.pixel(x, y));
      lightest = std::max(lightest, v);
      darkest = std::min(darkest, v);
    }
  EXPECT_GT(darkest, 190);
  EXPECT_LT(lightest - darkest, 24);
  // The rest is a painting, not an empty field.
  std::set<QRgb> colours;
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 530; x += 7) colours.insert(about.pixel(x, y));
  EXPECT_GT(colours.size(), 200u);
}

TEST_F(DantrelArtTest, EveryCursorOfTheTableHasItsPictureWithTheHotSpotOnItsDrawing) {
  const int resources[] = {3007, 3006, 3047, 3048, 3049, 2078, 3023, 3026, 3025,
                           3024, 3019, 3022, 3021, 3014, 3040, 2075, 2076, 3041,
                           3042, 3043, 3015, 3044, 3045, 3046, 3050};
  for (int id : resources) {
    SCOPED_TRACE(id);
    const QImage cursor = Cursor(id);
    ASSERT_FALSE(cursor.isNull());
    EXPECT_EQ(cursor.size(), QSize(32, 32));
    EXPECT_TRUE(cursor.hasAlphaChannel());
    bool okX = false, okY = false;
    const int hotX = cursor.text(QStringLiteral("HotSpotX")).toInt(&okX);
    const int hotY = cursor.text(QStringLiteral("HotSpotY")).toInt(&okY);
    ASSERT_TRUE(okX && okY);
    // The point the cursor acts at is on (or next to) what it shows.
    int near = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QPoint p(hotX + dx, hotY + dy);
        if (cursor.rect().contains(p) && qAlpha(cursor.pixel(p)) > 100) ++near;
      }
    EXPECT_GT(near, 0) << "hot spot " << hotX << "," << hotY << " is off the drawing";
  }
  // The shapes that tell the modes apart differ.
  EXPECT_NE(Cursor(3047), Cursor(3048));
  EXPECT_NE(Cursor(3048), Cursor(3049));
  EXPECT_NE(Cursor(3023), Cursor(3019));
}

// ---- The help book

QString ArtTestHelpFolder() {
  const QByteArray testData = qgetenv("HORTANE_TEST_DATA");
  const QString root =
      !testData.isEmpty()
          ? QDir::cleanPath(QString::fromLocal8Bit(testData) + QStringLiteral("/../.."))
          : QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                            QStringLiteral("/../.."));
  return root + QStringLiteral("/data/help/dantrel/");
}

struct ArtTestPage {
  bool read = false;
  std::set<QString> ids;
  QStringList links;
};

ArtTestPage ArtTestReadPage(const QString& path) {
  ArtTestPage page;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return page;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (a.hasAttribute(QLatin1String("id"))) page.ids.insert(a.value(QLatin1String("id")).toString());
    if (xml.name() == QLatin1String("a") && a.hasAttribute(QLatin1String("href")))
      page.links.append(a.value(QLatin1String("href")).toString());
  }
  page.read = !xml.hasError();
  return page;
}

TEST(DantrelHelpBookTest, EveryTopicTheEditorOpensHasAPageAndEveryLinkResolves) {
  const QString folder = ArtTestHelpFolder();
  QFile mapFile(folder + QStringLiteral("topics.txt"));
  ASSERT_TRUE(mapFile.open(QIODevice::ReadOnly)) << folder.toStdString();
  std::map<int, QString> topics;
  for (const QString& raw : QString::fromUtf8(mapFile.readAll()).split(u'\n')) {
    const QString line = raw.simplified();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u' ');
    ASSERT_EQ(fields.size(), 2) << line.toStdString();
    bool ok = false;
    const int topic = fields[0].toInt(&ok);
    ASSERT_TRUE(ok) << line.toStdString();
    topics[topic] = fields[1];
  }
  // The tool bars' buttons, the tools' context help (1210 when a tool has
  // none), the filter and settings dialogs and the option panels.
  const int opened[] = {1200, 1201, 1205, 1206, 1207, 1208, 1210, 1211, 1212, 1213,
                        1214, 1215, 1217, 1219, 1220, 1221, 1222, 1223, 1225, 1226,
                        1227, 1228, 1229, 1230, 1231, 1232, 1233, 1234, 1236};
  std::set<QString> topicPages;
  for (int topic : opened) {
    SCOPED_TRACE(topic);
    ASSERT_TRUE(topics.count(topic)) << "no page for help topic " << topic;
    topicPages.insert(topics[topic].section(u'#', 0, 0));
  }
  // One page for each subject: topics of different subjects do not share one.
  EXPECT_EQ(topicPages.size(), std::size(opened));

  // Every page of the book, the contents and index among them, reads as
  // XHTML and each of its links leads to a page and section of the book.
  std::map<QString, ArtTestPage> pages;
  const QStringList files = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
  for (const QString& name : files) pages[name] = ArtTestReadPage(folder + name);
  ASSERT_TRUE(pages.count(QStringLiteral("index.html")));
  ASSERT_TRUE(pages.count(QStringLiteral("helpindex.html")));
  auto resolves = [&](const QString& target) {
    const QString file = target.section(u'#', 0, 0), section = target.section(u'#', 1);
    const auto found = pages.find(file);
    if (found == pages.end() || !found->second.read) return false;
    return section.isEmpty() || found->second.ids.count(section) > 0;
  };
  for (const auto& [topic, target] : topics)
    EXPECT_TRUE(resolves(target)) << topic << " -> " << target.toStdString();
  std::set<QString> reached;
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(page.read);
    for (const QString& link : page.links) {
      if (link.startsWith(QLatin1String("../"))) {
        EXPECT_TRUE(QFileInfo::exists(folder + link.section(u'#', 0, 0))) << link.toStdString();
        continue;
      }
      EXPECT_TRUE(resolves(link)) << link.toStdString();
      if (name == QLatin1String("index.html")) reached.insert(link.section(u'#', 0, 0));
    }
  }
  // The contents lead to every page.
  for (const auto& [name, page] : pages) {
    if (name == QLatin1String("index.html") || name == QLatin1String("helpindex.html")) continue;
    EXPECT_TRUE(reached.count(name)) << name.toStdString() << " is not in the contents";
  }
}

}  // namespace
