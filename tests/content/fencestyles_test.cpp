// The shipped board fence styles as a fence reads them: each builds a fence
// with boards or rails, names a cap of the generated post-cap models (or
// none) and a texture that exists, and has its preview picture.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "objects/buildings/fence.h"
#include "support/fakeapp.h"

namespace {

// The style's values without a cap list: the cap is read back by name.
QString KeyValue(const QString& text, const QString& key) {
  // The key must open its line and be followed at once by an equals sign, so "CapStyle=None" gives
  // "None". The first match wins, and a missing key gives a null string, which the caller does not
  // take for "None".
  for (const QString& line : text.split(QStringLiteral("\r\n")))
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  return QString();
}

TEST(FenceStyles, EveryShippedStyleBuildsAFenceWithItsPartsAndPreview) {
  FakeApp app;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  // All four generators write into the same folder, because the checks below look up caps and
  // textures that the style files only name.
  GenerateSurfaces(out);
  objectmodels::GenerateDeckFenceModels(out);
  objectmodels::GenerateStyleFiles(out);
  GenerateFenceStyles(out);
  ASSERT_TRUE(out.Failures().isEmpty()) << out.Failures().join(QLatin1Char(' ')).toStdString();

  const QDir styles(out.PathOf(QStringLiteral("deck_fence/fence_style")));
  const QStringList files = styles.entryList({QStringLiteral("*.sty")}, QDir::Files);
  EXPECT_GE(files.size(), 12);
  EXPECT_TRUE(files.contains(QStringLiteral("fence style1.sty")));
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile file(styles.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    MemStream stream;
    ASSERT_TRUE(stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                                 kTextUtf16));
    Fence fence(1, 1);
    {
      // The class line is read before the properties, and the reader's scope ends before the fence
      // is used.
      PersistStream reader(&stream, true, false);
      QString className;
      reader.ReadString(QLatin1String("[Class]"), className, QString());
      EXPECT_EQ(className, QStringLiteral("Fence"));
      fence.ReadStyleProps(reader, true);
    }
    FenceModelInput input = fence.MakeModelInput();
    // The path is supplied here: one straight run of 192 along x.
    input.points = {{0, 0, 0}, {192, 0, 0}};
    FenceLayout layout;
    BuildFenceModel(input, layout);
    // The sum lets a style with only boards or only rails pass.
    EXPECT_GT(layout.BoardCount() + layout.RailCount(), 0);

    // The first two bytes, the byte order mark, are skipped, and the length is in 16-bit units:
    // 202 bytes give 100.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QString cap = KeyValue(text, QStringLiteral("CapStyle"));
    if (cap != QLatin1String("None"))
      EXPECT_TRUE(QFileInfo::exists(
          out.PathOf(QStringLiteral("deck_fence/postcap/") + cap + QStringLiteral(".qvm"))))
          << cap.toStdString();
    QString texture = fence.GetTexture();
    texture.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The five characters of "data/" are checked here because mid(5) below cuts them off to get a
    // path relative to the output folder.
    ASSERT_TRUE(texture.startsWith(QLatin1String("data/")));
    EXPECT_TRUE(QFileInfo::exists(out.PathOf(texture.mid(5)))) << texture.toStdString();

    // For "fence style1.sty" this is "preview/preview_fence style1.bmp".
    const QImage preview(styles.filePath(QStringLiteral("preview/preview_") +
                                         QFileInfo(name).completeBaseName() +
                                         QStringLiteral(".bmp")));
    // A missing or unreadable picture loads as a null image of width 0, so it fails here too.
    EXPECT_EQ(preview.width(), 112);
    EXPECT_EQ(preview.height(), 112);
  }
}

}  // namespace
