// The garden path picker's surfaces: each is the paving texture of the same
// name, and without the paving textures the generator says what it missed.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "content/contentgen.h"
#include "support/fakeapp.h"

namespace {

// Generates the pavings and then the path surfaces into a temporary data folder, and compares each
// pair byte for byte. A file that can't be opened reads as empty bytes, which is why emptiness is
// checked before the comparison.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PathSurfacesTest : public testing::Test {
 protected:
  // The order matters: out is built from folder's path, so folder must be declared before it.
  FakeApp app;
  QTemporaryDir folder;
  ContentWriter out{folder.path() + QStringLiteral("/data")};
};

TEST_F(PathSurfacesTest, EachIsThePavingOfItsName) {
  ASSERT_TRUE(folder.isValid());
  // The pavings come first because the surfaces are made from them; the next test leaves this call
  // out.
  GeneratePavingSurfaces(out);
  GeneratePathSurfaces(out);
  EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u' ').toStdString();
  ASSERT_FALSE(PathSurfaceNames().isEmpty());
  for (const QString& name : PathSurfaceNames()) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray surface =
        Bytes(out.PathOf(QStringLiteral("path/surface/%1.jpg").arg(name)));
    ASSERT_FALSE(surface.isEmpty());
    EXPECT_EQ(surface, Bytes(out.PathOf(QStringLiteral("region/%1.jpg").arg(name))));
    EXPECT_FALSE(QImage::fromData(surface).isNull());
  }
}

TEST_F(PathSurfacesTest, MissingPavingsAreReportedAsFailures) {
  ASSERT_TRUE(folder.isValid());
  GeneratePathSurfaces(out);
  // One failure for each name, so no missing paving goes unreported.
  EXPECT_EQ(out.Failures().size(), PathSurfaceNames().size());
  EXPECT_FALSE(QFile::exists(
      out.PathOf(QStringLiteral("path/surface/%1.jpg").arg(PathSurfaceNames().front()))));
}

}  // namespace
