// The generator as a whole: the same bytes on every run, and every data
// file the programs name in their source is made.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "content/contentgen.h"
#include "support/fakeapp.h"

namespace {

// Every file under the folder by its relative path, with its bytes.
QMap<QString, QByteArray> Tree(const QString& root) {
  QMap<QString, QByteArray> files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    files.insert(QDir(root).relativeFilePath(path),
                 file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
  }
  return files;
}

// The generator runs without an application, as the build runs it; the
// fake one only turns a fatal error into a test failure instead of an exit.
// Its program folder holds no data: nothing may be read from there.
TEST(GeneratorTest, TwoRunsGiveTheSameBytes) {
  FakeApp app;
  QTemporaryDir first, second;
  ASSERT_TRUE(first.isValid() && second.isValid());
  QStringList failures;
  EXPECT_TRUE(GenerateAll(first.path() + QStringLiteral("/data"), &failures))
      << failures.join(u' ').toStdString();
  EXPECT_TRUE(GenerateAll(second.path() + QStringLiteral("/data"), &failures))
      << failures.join(u' ').toStdString();
  const QMap<QString, QByteArray> a = Tree(first.path()), b = Tree(second.path());
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(a.keys(), b.keys());
  for (auto it = a.cbegin(); it != a.cend(); ++it)
    EXPECT_TRUE(b.value(it.key()) == it.value()) << it.key().toStdString() << " differs";
  EXPECT_TRUE(app.fatalErrors.isEmpty()) << app.fatalErrors.join(u' ').toStdString();
}

// The density (dots per metre) a JPEG, PNG or BMP file records; 0 when it
// records none.
int RecordedDensity(const QByteArray& bytes, const QString& suffix) {
  auto be16 = [&](qsizetype at) { return (uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]); };
  auto be32 = [&](qsizetype at) { return (be16(at) << 16) | be16(at + 2); };
  auto le32 = [&](qsizetype at) {
    return uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8) | (uint8_t(bytes[at + 2]) << 16) |
           (uint8_t(bytes[at + 3]) << 24);
  };
  if (suffix == u"bmp" && bytes.size() >= 46) return le32(38) == le32(42) ? le32(38) : -1;
  if (suffix == u"jpg" && bytes.size() >= 18 && bytes.mid(6, 5) == QByteArray("JFIF\0", 5)) {
    if (bytes[13] != 1 || be16(14) != be16(16)) return -1;  // dots per inch, square
    return static_cast<int>(std::lround(be16(14) / 0.0254));
  }
  if (suffix == u"png") {
    const qsizetype at = bytes.indexOf("pHYs");
    if (at < 0) return 0;
    if (at + 13 > bytes.size() || bytes[at + 12] != 1 || be32(at + 4) != be32(at + 8)) return -1;
    return be32(at + 4);
  }
  return 0;
}

// JPEG, PNG and BMP files record a picture density. It must be a fixed one:
// otherwise it follows the screen of the process, and the build (a GUI
// application on the offscreen platform) and a plain process write
// different bytes for the same picture.
TEST(GeneratorTest, PicturesRecordAFixedDensity) {
  FakeApp app;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QStringList failures;
  GenerateAll(folder.path() + QStringLiteral("/data"), &failures);
  const QMap<QString, QByteArray> files = Tree(folder.path());
  int pictures = 0;
  for (auto it = files.cbegin(); it != files.cend(); ++it) {
    const QString suffix = QFileInfo(it.key()).suffix().toLower();
    if (suffix != u"jpg" && suffix != u"png" && suffix != u"bmp") continue;
    ++pictures;
    const int density = RecordedDensity(it.value(), suffix);
    // 96 dots per inch; a PNG may record none.
    EXPECT_TRUE(density == 3780 || (density == 0 && suffix == u"png"))
        << it.key().toStdString() << " records " << density;
  }
  EXPECT_GT(pictures, 0);
}

// The real file a stored data path names under the root, each component
// matched without regard to case as the programs resolve it; empty when
// there is none.
QString Resolve(const QString& root, const QString& stored) {
  QString at = root;
  const QStringList parts = stored.split(u'\\', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QDir folder(at);
    QString match;
    if (folder.exists(parts[i])) {
      match = parts[i];
    } else {
      for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
          match = entry;
          break;
        }
      }
    }
    if (match.isEmpty()) return {};
    at = folder.filePath(match);
  }
  return QFileInfo(at).isFile() ? at : QString();
}

// The stored data paths written as literals in the program sources
// ("data\\folder\\file.ext"): file names only, no folders, no patterns.
QSet<QString> DataPathLiterals(const QString& sourceRoot) {
  static const QRegularExpression literal(
      QStringLiteral(R"re("(data(?:\\\\[A-Za-z0-9_ .$~()+-]+)+)")re"));
  QSet<QString> paths;
  QDirIterator it(sourceRoot + QStringLiteral("/src"),
                  {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto match = literal.globalMatch(text); match.hasNext();) {
      QString path = match.next().captured(1);
      path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
      if (QFileInfo(path.section(u'\\', -1)).suffix().isEmpty()) continue;  // a folder
      paths.insert(path);
    }
  }
  return paths;
}

// The source tree: the parent of the parent of the test data folder
// (HORTANE_TEST_DATA), else the tree this file was compiled from.
QString SourceRoot() {
  const QByteArray testData = qgetenv("HORTANE_TEST_DATA");
  if (!testData.isEmpty())
    return QDir::cleanPath(QString::fromLocal8Bit(testData) + QStringLiteral("/../.."));
  return QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                         QStringLiteral("/../.."));
}

TEST(GeneratorTest, EveryDataFileTheSourcesNameIsMade) {
  const QString sourceRoot = SourceRoot();
  const QSet<QString> literals = DataPathLiterals(sourceRoot);
  ASSERT_FALSE(literals.isEmpty()) << "no data path found under " << sourceRoot.toStdString();

  FakeApp app;
  QTemporaryDir program;
  ASSERT_TRUE(program.isValid());
  QStringList failures;
  GenerateAll(program.path() + QStringLiteral("/data"), &failures);

  QStringList sorted(literals.cbegin(), literals.cend());
  sorted.sort(Qt::CaseInsensitive);
  for (const QString& path : sorted) {
    // Made by the generator, or written by hand in the source tree's data
    // folder and copied beside the programs (the effects).
    EXPECT_FALSE(Resolve(program.path(), path).isEmpty() && Resolve(sourceRoot, path).isEmpty())
        << path.toStdString() << " is not made";
  }
}

}  // namespace
