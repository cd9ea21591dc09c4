// The generated accent styles as the accent wizard reads them: every style
// is a copied selection of accents, each with an outline that builds into
// loops, a paving texture that exists and the values it was given, and the
// patio styles a patio as well, paved and bordered with generated
// textures, under all of their accents; every style has its plan picture,
// and the wizard's first style is there.
// Every folder of the accents' material picker holds pictures.

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "content/contentgen.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "objects/paving/accent.h"
#include "objects/paving/patio.h"
#include "support/fakeapp.h"
#include "util/appservices.h"

namespace {

class AccentStylesTest : public testing::Test {
 protected:
  AccentStylesTest() : table_(registry_) {
    registry_.Register(GetCreatorAccentObject());
    registry_.Register(GetCreatorAccentShape());
    registry_.Register(GetCreatorAccentStrip());
    registry_.Register(GetCreatorPatio());
    previous_ = ControlTable::SetCurrent(&table_);
  }
  ~AccentStylesTest() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previous_);
  }

  // The style file read into a list, as a paste reads it.
  bool Read(const QString& path, SceneObjectList& list, uint32_t& version) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    MemStream stream;
    if (!stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                          kTextUtf16)) {
      return false;
    }
    PersistStream reader(&stream, true, false);
    version = reader.ReadFileVersion();
    return list.Load(reader);
  }

  FakeApp app_;
  CreatorRegistry registry_;
  ControlTable table_;
  ControlTable* previous_ = nullptr;
};

TEST_F(AccentStylesTest, EveryStyleLoadsIntoBuiltAccentsWithTheirTextures) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  GenerateSurfaces(out);
  GeneratePavingSurfaces(out);
  {
    // As the stand-alone generator runs: without the program's services.
    AppServices* program = SetAppServices(nullptr);
    GenerateAccentStyles(out);
    SetAppServices(program);
  }
  ASSERT_TRUE(out.Failures().isEmpty()) << out.Failures().join(QLatin1Char(' ')).toStdString();

  const QStringList names = AccentStyleNames();
  ASSERT_GE(names.size(), 6);
  // The wizard opens on Patio1.
  EXPECT_EQ(names.front(), QStringLiteral("Patio1"));
  const QStringList pavings = PavingTextureNames();
  // A texture name of the generated paving pictures, as stored.
  auto expectPaving = [&](QString texture) {
    texture.replace(QLatin1Char('\\'), QLatin1Char('/'));
    ASSERT_TRUE(texture.startsWith(QLatin1String("data/region/"))) << texture.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out.PathOf(texture.mid(5)))) << texture.toStdString();
    EXPECT_TRUE(pavings.contains(QFileInfo(texture).completeBaseName())) << texture.toStdString();
  };
  bool anyStrip = false, anyHole = false, anyBorder = false;
  int patioStyles = 0;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    SceneObjectList list;
    uint32_t version = 0;
    ASSERT_TRUE(Read(out.PathOf(QStringLiteral("accent/style/%1.sty").arg(name)), list, version));
    EXPECT_EQ(version, Scene::kCurrentFileVersion);
    ASSERT_FALSE(list.UpdateOrder().empty());
    // A patio style's one patio, which every accent of the style lies on.
    Patio* patio = nullptr;
    for (Object* object : list.UpdateOrder()) {
      if (auto* found = dynamic_cast<Patio*>(object)) {
        EXPECT_EQ(patio, nullptr) << "a second patio";
        patio = found;
      }
    }
    if (patio != nullptr) {
      ++patioStyles;
      EXPECT_GT(patio->GetArea(), 100.0f * 100.0f);
      expectPaving(patio->GetPavingMaterial().GetMainMaterial().GetTextureName());
      expectPaving(patio->GetBorderMaterial().GetMainMaterial().GetTextureName());
      // Its own paving, not the class's default.
      EXPECT_NE(patio->GetPavingMaterial().GetMainMaterial().GetTextureName(),
                QString::fromLatin1(Patio::kPavingTexture));
    }
    for (Object* object : list.UpdateOrder()) {
      if (object == patio) continue;
      auto* accent = dynamic_cast<AccentObject*>(object);
      ASSERT_NE(accent, nullptr) << object->GetClassName().toStdString();
      // Built on reading: the outline became loops with an area.
      ASSERT_FALSE(accent->GetLoops().empty());
      EXPECT_GT(accent->GetArea(), 1.0f);
      EXPECT_FALSE(accent->CrossesItself());
      // The texture is one of the generated paving pictures: the style's
      // own paving, not the class's default texture.
      expectPaving(accent->GetMaterial().GetMainMaterial().GetTextureName());
      if (patio != nullptr) {
        // Inside the patio's outline, so that the patio takes it into its
        // paving.
        const BoundingBox on = patio->GetBounds();
        const BoundingBox box = accent->GetBounds();
        EXPECT_GE(box.min.x, on.min.x);
        EXPECT_LE(box.max.x, on.max.x);
        EXPECT_GE(box.min.z, on.min.z);
        EXPECT_LE(box.max.z, on.max.z);
      }
      EXPECT_EQ(accent->GetRenderPriority() & 0xFF000000u, AccentObject::kRenderPriorityGroup);
      if (auto* strip = dynamic_cast<AccentStrip*>(accent)) {
        anyStrip = true;
        EXPECT_GT(strip->GetWidth(), 0.0f);
        for (const auto& curve : strip->GetShape()->curves) {
          for (const CurvePoint& p : curve->points)
            EXPECT_EQ(p.params[AccentStrip::kParamCorner], AccentStrip::kCornerMiter);
        }
      }
      if (accent->GetLoops().size() > 1 && !accent->IsStrip()) anyHole = true;
      if (accent->GetAddBorder()) anyBorder = true;
    }
    list.DeleteAll();

    const QImage picture(
        out.PathOf(QStringLiteral("accent/style/preview/preview_%1.bmp").arg(name)));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), picture.height());
  }
  // The styles show what accents can do.
  EXPECT_TRUE(anyStrip);
  EXPECT_TRUE(anyHole);
  EXPECT_TRUE(anyBorder);
  // Ready-made patios are among them.
  EXPECT_GE(patioStyles, 2);
}

TEST(AccentMaterialFolders, EveryFolderOfTheAccentPickerHoldsPictures) {
  FakeApp app;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  GenerateSurfaces(out);
  GeneratePavingSurfaces(out);
  GenerateWashesAndHatches(out);
  ASSERT_TRUE(out.Failures().isEmpty());
  const QStringList folders =
      QString::fromLatin1(AccentObject::kTextureFolders).split(QLatin1Char(','));
  for (QString name : folders) {
    if (name.startsWith(QLatin1Char('#'))) continue;  // the user's own materials
    SCOPED_TRACE(name.toStdString());
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    ASSERT_TRUE(name.startsWith(QLatin1String("data/")));
    const QDir dir(out.PathOf(name.mid(5)));
    const QStringList pictures = dir.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    EXPECT_FALSE(pictures.isEmpty());
    for (const QString& picture : pictures) {
      const QImage image(dir.filePath(picture));
      EXPECT_FALSE(image.isNull()) << picture.toStdString();
    }
  }
}

}  // namespace
