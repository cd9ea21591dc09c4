// The shipped deck styles as a deck reads them: every style gives the deck
// decking, skirting and post textures and a baluster model that exist.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "objects/buildings/deck.h"
#include "support/fakeapp.h"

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
  }
  // The default style is among them.
  EXPECT_TRUE(
      QFileInfo::exists(out.PathOf(QStringLiteral("deck_fence/deck_style/Deck Style4.sty"))));
  EXPECT_GT(styles, 0);
}

}  // namespace
