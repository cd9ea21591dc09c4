// The layers of the source tree are checked, not hoped for: a file may
// include files of its own layer and of the layers below it, never of a
// layer above. The model layers (everything up to the scene objects) build
// without the GUI and widget modules of Qt.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace {

// The layer of each top folder under src/, lowest first.
std::optional<int> LayerOf(const QString& folder) {
  static const std::map<QString, int> layers = {
      {QStringLiteral("platform"), 0},  {QStringLiteral("util"), 1},
      {QStringLiteral("geometry"), 1},  {QStringLiteral("core"), 2},
      {QStringLiteral("objects"), 2},   {QStringLiteral("render"), 3},
      {QStringLiteral("content"), 4},   {QStringLiteral("app"), 4},
      {QStringLiteral("ui"), 4},        {QStringLiteral("tools"), 4},
      {QStringLiteral("dialogs"), 4},   {QStringLiteral("library"), 4},
      {QStringLiteral("output"), 4},    {QStringLiteral("photo"), 5},
      {QStringLiteral("piceditor"), 5},
  };
  const auto it = layers.find(folder);
  if (it == layers.end()) return std::nullopt;
  return it->second;
}

// Qt headers that belong to the GUI and widget modules.
bool IsGuiHeader(const QString& header) {
  static const QStringList gui = {
      QStringLiteral("QImage"),       QStringLiteral("QPainter"),
      QStringLiteral("QPainterPath"), QStringLiteral("QColor"),
      QStringLiteral("QFont"),        QStringLiteral("QFontMetrics"),
      QStringLiteral("QFontDatabase"), QStringLiteral("QPixmap"),
      QStringLiteral("QIcon"),        QStringLiteral("QPolygon"),
      QStringLiteral("QPolygonF"),    QStringLiteral("QTransform"),
      QStringLiteral("QGuiApplication"), QStringLiteral("QClipboard"),
      QStringLiteral("QWindow"),      QStringLiteral("QKeyEvent"),
      QStringLiteral("QMouseEvent"),  QStringLiteral("QBrush"),
      QStringLiteral("QPen"),         QStringLiteral("QRgb"),
  };
  if (header.startsWith(QLatin1String("QtGui/")) || header.startsWith(QLatin1String("QtWidgets/")))
    return true;
  if (gui.contains(header)) return true;
  // Every widget class is a Q...Widget, Q...Dialog or one of a few more.
  return header.endsWith(QLatin1String("Widget")) || header.endsWith(QLatin1String("Dialog")) ||
         header == QLatin1String("QApplication") || header == QLatin1String("QMessageBox");
}

struct Include {
  QString file;  // relative to src/
  int line = 0;
  QString target;
};

// The tree's src/ folder: beside tests/, whose data folder the test
// environment names; else the tree this file was compiled from.
QString SourceRoot() {
  const QString data = qEnvironmentVariable("HORTANE_TEST_DATA");
  if (!data.isEmpty()) return QDir::cleanPath(data + QStringLiteral("/../../src"));
  return QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                         QStringLiteral("/../../src"));
}

// Every #include "..." and #include <...> of every source and header file.
std::vector<Include> ReadIncludes(const QString& root) {
  static const QRegularExpression include(
      QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
  std::vector<Include> out;
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  const QDir base(root);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    int number = 0;
    while (!file.atEnd()) {
      const QString text = QString::fromUtf8(file.readLine());
      ++number;
      const QRegularExpressionMatch m = include.match(text);
      if (!m.hasMatch()) continue;
      const bool quoted = m.captured(1) == QLatin1String("\"");
      // Quoted includes name a file of the tree by its path from src/;
      // angle includes a system or library header.
      out.push_back({base.relativeFilePath(path), number,
                     (quoted ? QStringLiteral("\"") : QStringLiteral("<")) + m.captured(2)});
    }
  }
  return out;
}

QString TopFolder(const QString& relative) { return relative.section(QLatin1Char('/'), 0, 0); }

TEST(SourceLayers, NoFileIncludesALayerAboveItsOwn) {
  const QString root = SourceRoot();
  ASSERT_TRUE(QDir(root).exists(QStringLiteral("core"))) << root.toStdString();
  const std::vector<Include> includes = ReadIncludes(root);
  ASSERT_FALSE(includes.empty());
  QStringList offences;
  for (const Include& inc : includes) {
    if (!inc.target.startsWith(QLatin1Char('"'))) continue;
    const QString target = inc.target.mid(1);
    if (!target.contains(QLatin1Char('/'))) continue;  // a file beside the includer
    const std::optional<int> from = LayerOf(TopFolder(inc.file));
    const std::optional<int> to = LayerOf(TopFolder(target));
    if (!from) {
      offences << QStringLiteral("%1: folder without a layer").arg(inc.file);
      continue;
    }
    if (!to) continue;  // generated or outside headers
    if (*to > *from) offences << QStringLiteral("%1:%2 includes %3").arg(inc.file).arg(inc.line).arg(target);
  }
  offences.removeDuplicates();
  EXPECT_TRUE(offences.isEmpty()) << offences.join(QLatin1Char('\n')).toStdString();
}

TEST(SourceLayers, ModelLayersUseNoGuiHeaders) {
  const QString root = SourceRoot();
  QStringList offences;
  for (const Include& inc : ReadIncludes(root)) {
    const std::optional<int> layer = LayerOf(TopFolder(inc.file));
    if (!layer || *layer < 1 || *layer > 2) continue;  // util, geometry, core, objects
    if (!inc.target.startsWith(QLatin1Char('<'))) continue;
    if (IsGuiHeader(inc.target.mid(1)))
      offences << QStringLiteral("%1:%2 includes <%3>").arg(inc.file).arg(inc.line).arg(inc.target.mid(1));
  }
  EXPECT_TRUE(offences.isEmpty()) << offences.join(QLatin1Char('\n')).toStdString();
}

// Widget classes named in a text: the property panels (PropDlg and every
// ...PropDlg), Qt's widgets and dialogs, the main window.
QStringList WidgetNames(const QString& text) {
  static const QRegularExpression widget(
      QStringLiteral(R"(\b(\w*PropDlg|Q\w*Widget|Q\w*Dialog|QMainWindow)\b)"));
  QStringList names;
  for (QRegularExpressionMatchIterator it = widget.globalMatch(text); it.hasNext();)
    names << it.next().captured(1);
  return names;
}

// The model names no widget, not even in passing: an object says which
// panel shows it, and the interface maps that to a widget.
TEST(SourceLayers, ModelLayersNameNoWidget) {
  const QString root = SourceRoot();
  QStringList offences;
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  const QDir base(root);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = base.relativeFilePath(path);
    const std::optional<int> layer = LayerOf(TopFolder(relative));
    if (!layer || *layer < 1 || *layer > 2) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    int number = 0;
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine());
      ++number;
      const QStringList names = WidgetNames(line);
      if (!names.isEmpty())
        offences << QStringLiteral("%1:%2 names %3")
                        .arg(relative)
                        .arg(number)
                        .arg(names.join(u' '));
    }
  }
  EXPECT_TRUE(offences.isEmpty()) << offences.join(QLatin1Char('\n')).toStdString();
}

// The check itself: an include going up is seen, one going down is not.
TEST(SourceLayers, LayerOrderIsTheTable) {
  struct Case {
    const char* from;
    const char* to;
    bool up;
  };
  const Case cases[] = {
      {"core", "app", true},       {"core", "render", true},  {"render", "ui", true},
      {"util", "core", true},      {"objects", "render", true}, {"app", "photo", true},
      {"app", "core", false},      {"ui", "app", false},      {"geometry", "util", false},
      {"util", "geometry", false}, {"objects", "core", false}, {"piceditor", "app", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const std::optional<int> from = LayerOf(QString::fromLatin1(c.from));
    const std::optional<int> to = LayerOf(QString::fromLatin1(c.to));
    ASSERT_TRUE(from && to);
    EXPECT_EQ(*to > *from, c.up);
  }
  EXPECT_TRUE(IsGuiHeader(QStringLiteral("QImage")));
  EXPECT_TRUE(IsGuiHeader(QStringLiteral("QTreeWidget")));
  EXPECT_FALSE(IsGuiHeader(QStringLiteral("QString")));
  EXPECT_FALSE(IsGuiHeader(QStringLiteral("QFileInfo")));
  EXPECT_EQ(WidgetNames(QStringLiteral("PropDlg* p; BoxPropDlg q; QTreeWidget w; QDialog d;")),
            (QStringList{"PropDlg", "BoxPropDlg", "QTreeWidget", "QDialog"}));
  EXPECT_TRUE(WidgetNames(QStringLiteral("PanelRequest r; // the panel; QString s;")).isEmpty());
}

}  // namespace
