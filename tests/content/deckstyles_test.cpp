// The shipped deck styles as a deck reads them: every style gives the deck
// decking, skirting and post textures and a baluster model that exist, and
// has its picture for the style picker.
// Made as the stand-alone generator makes them, without the program's
// services, every path a style file names is written out and names a
// generated file; the generator's stand-in program folder lives only while
// the files are written.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "content/contentgen.h"
#include "content/datafolderscope.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "content/stylepreviews.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "objects/buildings/deck.h"
#include "support/fakeapp.h"
#include "util/appservices.h"

namespace {

TEST(DeckStyles, EveryShippedStyleGivesADeckItsSurfaces) {
  FakeApp app;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  objectmodels::GenerateStyleFiles(out);
  objectmodels::GenerateDeckFenceModels(out);
  GenerateSurfaces(out);
  ASSERT_TRUE(out.Failures().isEmpty());

  int styles = 0;
  for (int number = 1; number <= 9; ++number) {
    const QString relative = QStringLiteral("deck_fence/deck_style/Deck Style%1.sty").arg(number);
    QFile file(out.PathOf(relative));
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++styles;
    SCOPED_TRACE(relative.toStdString());
    const QByteArray bytes = file.readAll();
    MemStream stream;
    ASSERT_TRUE(stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()),
                                 kOpenRead, kTextUtf16));
    Deck deck(1, 1);
    // A deck whose surfaces were emptied would show here.
    deck.GetDeckingMaterial().GetMainMaterial().SetTextureByName(QString());
    deck.GetSkirtingMaterial().SetTextureByName(QString());
    {
      PersistStream reader(&stream, true, false);
      deck.ReadStyle(reader);
    }
    auto exists = [&](const QString& path) {
      if (path.isEmpty()) return false;
      QString relativePath = path;
      relativePath.replace(QLatin1Char('\\'), QLatin1Char('/'));
      if (relativePath.startsWith(QLatin1String("data/"))) relativePath = relativePath.mid(5);
      return QFileInfo::exists(out.PathOf(relativePath));
    };
    EXPECT_TRUE(exists(deck.GetDeckingTexture())) << deck.GetDeckingTexture().toStdString();
    EXPECT_TRUE(exists(deck.GetSkirtingTexture())) << deck.GetSkirtingTexture().toStdString();
    EXPECT_TRUE(exists(deck.GetOwnRailPostTexture()));
    EXPECT_TRUE(exists(deck.GetBalusterModelPath()));
    EXPECT_EQ(deck.GetDeckingMaterial().GetPlanMaterial().GetTextureName(),
              deck.GetDeckingTexture());
    // The style picker's picture of the style lies beside it (without it
    // the picker shows the generic style picture).
    const QImage preview(out.PathOf(
        QStringLiteral("deck_fence/deck_style/preview/preview_Deck Style%1.bmp").arg(number)));
    EXPECT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(kStylePreviewSize, kStylePreviewSize));
  }
  // The default style is among them.
  EXPECT_TRUE(
      QFileInfo::exists(out.PathOf(QStringLiteral("deck_fence/deck_style/Deck Style4.sty"))));
  EXPECT_GT(styles, 0);
}

// The keys of a style file whose values are paths of data files.
bool IsPathKey(const QString& key) {
  return key.compare(QLatin1String("Material"), Qt::CaseInsensitive) == 0 ||
         key.endsWith(QLatin1String("Texture"), Qt::CaseInsensitive) ||
         key.endsWith(QLatin1String("Model"), Qt::CaseInsensitive);
}

TEST(DeckStyles, StandAloneGeneratorWritesEveryPathOfAStyle) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  {
    // As the stand-alone generator runs: without the program's services,
    // its materials naming their textures only.
    AppServices* program = SetAppServices(nullptr);
    NameOnlyRenderServices textures;
    GenerateSurfaces(out);
    objectmodels::GenerateDeckFenceModels(out);
    objectmodels::GenerateStyleFiles(out);
    SetAppServices(program);
  }
  ASSERT_TRUE(out.Failures().isEmpty()) << out.Failures().join(QLatin1Char(' ')).toStdString();

  // The deck styles and the fence style.
  QStringList styles;
  QDirIterator files(out.PathOf(QStringLiteral("deck_fence")), {QStringLiteral("*.sty")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) styles << files.next();
  const QString defaultStyle = QStringLiteral("deck_fence/deck_style/Deck Style4.sty");
  ASSERT_TRUE(styles.contains(out.PathOf(defaultStyle)));
  bool anyMaterial = false;
  for (const QString& style : styles) {
    SCOPED_TRACE(style.toStdString());
    QFile file(style);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const qsizetype equals = line.indexOf(QLatin1Char('='));
      if (equals <= 0 || !IsPathKey(line.left(equals))) continue;
      SCOPED_TRACE(line.toStdString());
      if (line.startsWith(QLatin1String("Material="))) anyMaterial = true;
      // Stored relative to the folder that holds the data folder.
      QString path = line.mid(equals + 1);
      ASSERT_TRUE(path.startsWith(QLatin1String("data\\"), Qt::CaseInsensitive));
      path = path.mid(5).replace(QLatin1Char('\\'), QLatin1Char('/'));
      EXPECT_TRUE(out.Written().contains(path));
      EXPECT_TRUE(QFileInfo::exists(out.PathOf(path)));
    }
  }
  EXPECT_TRUE(anyMaterial);
}

TEST(DeckStyles, DataFolderScopeStandsInOnlyForTheProgramFolder) {
  FakeApp app;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path() + QStringLiteral("/data"));
  {
    const DataFolderScope scope(out);
    AppServices* services = GetAppServices();
    EXPECT_EQ(services->ProgramFolder(), folder.path() + QLatin1Char('/'));
    // The application's own folders never shape a generated file.
    EXPECT_TRUE(services->GetFolderPath(kFolderCustomData).isEmpty());
    // The log still reaches the application.
    services->Log(QStringLiteral("made in scope"));
  }
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("made in scope")));
  EXPECT_EQ(GetAppServices(), &app);
}

}  // namespace
