// The generated swimming pool styles as the pool wizard reads them: every
// style is a copied selection holding one pool with a closed outline of
// coping edges, a depth profile that runs from a shallow to a deep end and
// materials whose pictures exist, and the pool decking round it that the
// pool trims; every style has its plan picture, and the
// wizard's first style is there. Every folder of the pool's material
// pickers holds pictures.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"
#include "support/fakeapp.h"
#include "util/appservices.h"

namespace {

// The data folder's file of a stored texture path ("data\pool\...").
QString FileOf(const ContentWriter& out, QString stored) {
  stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return stored.startsWith(QLatin1String("data/")) ? out.PathOf(stored.mid(5)) : QString();
}

class PoolStylesTest : public testing::Test {
 protected:
  PoolStylesTest() : table_(registry_) {
    registry_.Register(GetCreatorPool());
    registry_.Register(GetCreatorPoolDecking());
    previous_ = ControlTable::SetCurrent(&table_);
  }
  ~PoolStylesTest() override {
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

TEST_F(PoolStylesTest, EveryStyleLoadsIntoOnePoolWithItsOwnLook) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  GenerateSurfaces(out);
  GeneratePoolSurfaces(out);
  {
    // As the stand-alone generator runs: without the program's services.
    AppServices* program = SetAppServices(nullptr);
    GeneratePoolStyles(out);
    SetAppServices(program);
  }
  ASSERT_TRUE(out.Failures().isEmpty()) << out.Failures().join(QLatin1Char(' ')).toStdString();

  const QStringList names = PoolStyleNames();
  ASSERT_FALSE(names.isEmpty());
  // The wizard opens on "Pool Style1".
  EXPECT_EQ(names.front(), QStringLiteral("Pool Style1"));
  bool anySpline = false, anyLine = false;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    SceneObjectList list;
    uint32_t version = 0;
    ASSERT_TRUE(Read(out.PathOf(QStringLiteral("pool/style/%1.sty").arg(name)), list, version));
    EXPECT_EQ(version, Scene::kCurrentFileVersion);
    Pool* pool = nullptr;
    PoolDecking* decking = nullptr;
    for (Object* object : list.UpdateOrder()) {
      if (auto* asPool = dynamic_cast<Pool*>(object)) {
        EXPECT_EQ(pool, nullptr) << "a second pool";
        pool = asPool;
      } else if (auto* asDecking = dynamic_cast<PoolDecking*>(object)) {
        EXPECT_EQ(decking, nullptr) << "a second decking";
        decking = asDecking;
      } else {
        ADD_FAILURE() << object->GetClassName().toStdString();
      }
    }
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(decking, nullptr);

    // A closed outline with coping on every edge and an area.
    const Shape& outline = pool->GetOutline();
    ASSERT_EQ(outline.curves.size(), 1u);
    EXPECT_TRUE(outline.outline.closed);
    EXPECT_GT(outline.outline.Area(), 100.0f * 100.0f);
    for (const CurvePoint& p : outline.curves[0]->points) {
      EXPECT_EQ(p.params[Pool::kParamEdgeKind], Pool::kEdgeCoping);
      (p.kind == kPointSpline ? anySpline : anyLine) = true;
    }
    // Shallow at one end, deeper at the other, within the depth's range.
    const Shape& profile = pool->GetDepthProfile();
    ASSERT_EQ(profile.curves.size(), 1u);
    ASSERT_EQ(profile.curves[0]->points.size(), 2u);
    const float shallow = profile.curves[0]->points[0].params[Pool::kParamDepth];
    const float deep = profile.curves[0]->points[1].params[Pool::kParamDepth];
    EXPECT_GE(shallow, 4.0f);
    EXPECT_LT(shallow, deep);
    EXPECT_LE(deep, 600.0f);

    // The style's own pictures, each one the generator made.
    for (const QString& texture : {pool->FinishMaterial().GetMainMaterial().GetTextureName(),
                                   pool->CopingMaterial().GetMainMaterial().GetTextureName(),
                                   pool->TileMaterial().GetTextureName()}) {
      EXPECT_TRUE(QFileInfo::exists(FileOf(out, texture))) << texture.toStdString();
    }
    // The decking lies round the pool and is trimmed by it.
    EXPECT_TRUE(decking->AutoTrim());
    const Polyline& around = decking->GetShape()->outline;
    ASSERT_TRUE(around.closed);
    for (const Point3& p : outline.outline.points) EXPECT_TRUE(around.ContainsPoint(p));
    list.DeleteAll();

    const QImage picture(out.PathOf(QStringLiteral("pool/style/preview/preview_%1.bmp").arg(name)));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), picture.height());
  }
  // Straight and curved pools both.
  EXPECT_TRUE(anySpline);
  EXPECT_TRUE(anyLine);
}

TEST(PoolMaterialFolders, EveryFolderOfThePoolsPickersHoldsPictures) {
  FakeApp app;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ContentWriter out(folder.path());
  GenerateSurfaces(out);
  GeneratePoolSurfaces(out);
  GeneratePavingSurfaces(out);
  GenerateWashesAndHatches(out);
  GenerateLibraryPictures(out);
  ASSERT_TRUE(out.Failures().isEmpty());
  for (const char* list : {Pool::kFinishFolders, Pool::kWallFolders, Pool::kCopingFolders,
                           Pool::kTileFolders, Pool::kNegEdgeFolders}) {
    for (QString name : QString::fromLatin1(list).split(QLatin1Char(','))) {
      if (name.startsWith(QLatin1Char('#'))) continue;  // the user's own materials
      SCOPED_TRACE(name.toStdString());
      name.replace(QLatin1Char('\\'), QLatin1Char('/'));
      ASSERT_TRUE(name.startsWith(QLatin1String("data/")));
      const QDir dir(out.PathOf(name.mid(5)));
      const QStringList pictures =
          dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp")}, QDir::Files);
      EXPECT_FALSE(pictures.isEmpty());
      for (const QString& picture : pictures)
        EXPECT_FALSE(QImage(dir.filePath(picture)).isNull()) << picture.toStdString();
    }
  }
  // The defaults of a new pool are among them.
  for (const char* texture : {Pool::kFinishTexture, Pool::kWallTexture, Pool::kCopingTexture,
                              Pool::kTileTexture, Pool::kNegEdgeTexture})
    EXPECT_TRUE(QFileInfo::exists(FileOf(out, QString::fromLatin1(texture)))) << texture;
}

}  // namespace
