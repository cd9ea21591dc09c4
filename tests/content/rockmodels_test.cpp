// The rock, column and part libraries: every model their folder lists is
// written, reads back, stands on the ground and fits its panel's size
// slider; the rocks differ from one another and come out the same on
// every run.

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <memory>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "meshreading.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

// Writes the rock, column and part models into a temporary folder and measures what reads back.
// Each test starts from a fresh set: the fixture installs a null device, generates the files, and
// puts the former device back at the end. The tests take file names from the tab-separated folder
// lists, load each model through a memory stream and work on its bounding box. Generation is
// static and takes a root folder, so a test can run it again elsewhere and compare the bytes.
class RockModelsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The former device is saved before the assertion, because TearDown still runs when SetUp
    // stops early and must have the right device to restore.
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    Generate(folder_.path());
  }
  void TearDown() override { SetDevice(previous_); }

  static void Generate(const QString& root) {
    ContentWriter out(root);
    objectmodels::GenerateRockColumnPartModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }

  QString PathOf(const QString& relative) const { return folder_.path() + u'/' + relative; }

  // Null stands for an absent or empty file as well as for a failed read, so callers assert on the
  // result before using it.
  std::unique_ptr<Model> ReadModel(const QString& relative) {
    const QByteArray bytes = ReadAll(PathOf(relative));
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  // The files a folder list names (its first column, header left out).
  QStringList Listed(const QString& info) const {
    QStringList files;
    const QStringList lines = QString::fromLatin1(ReadAll(PathOf(info)))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Starting at 1 skips the header, and a list with no lines gives an empty result.
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QStringList fields = lines[i].split(u'\t');
      // This can't be an ASSERT, which needs a function returning void. The first field exists
      // even when the count is wrong.
      EXPECT_EQ(fields.size(), 3) << lines[i].toStdString();
      files << fields.first();
    }
    return files;
  }

  FakeApp app_;
  NullDevice device_;
  NameOnlyRenderServices textures_;
  QTemporaryDir folder_;

 private:
  Device* previous_ = nullptr;
};

BoundingBox ModelBounds(Model& model) {
  // The box starts inside out, with its minimum above its maximum, so that the first point added
  // sets both corners. A model with no geometry keeps the inverted box and fails the size checks.
  BoundingBox box(Point3(9999999, 9999999, 9999999), Point3(-9999999, -9999999, -9999999));
  model.RootPart()->AccumulateBounds(box, true, nullptr);
  return box;
}

TEST_F(RockModelsTest, ListedModelsReadBackStandingOnTheGroundWithinTheirSliders) {
  struct Library {
    const char* folder;
    const char* info;
    float sliderMax;  // the panel's size slider
  } libraries[] = {
      {"rock/model/", "rock/model/rock.inf", 120},
      {"column/", "column/column.inf", 360},
      {"part/", "part/part.inf", 360},
  };
  for (const Library& library : libraries) {
    SCOPED_TRACE(library.folder);
    const QStringList files = Listed(QString::fromLatin1(library.info));
    EXPECT_FALSE(files.isEmpty());
    for (const QString& file : files) {
      SCOPED_TRACE(file.toStdString());
      const QString relative = QString::fromLatin1(library.folder) + file;
      // The models made elsewhere in the generator are listed too.
      if (!QFile::exists(PathOf(relative))) {
        // Only these three names may be absent from the folder; any other missing file fails here,
        // and the loop moves on because there is nothing to read.
        EXPECT_TRUE(file == QStringLiteral("Boulder24.qvm") ||
                    file == QStringLiteral("column9.qvm") ||
                    file == QStringLiteral("Smooth Sphere2.qvm"));
        continue;
      }
      std::unique_ptr<Model> model = ReadModel(relative);
      ASSERT_NE(model, nullptr);
      const BoundingBox box = ModelBounds(*model);
      const Point3 size = box.Size();
      EXPECT_GT(size.x, 1.0f);
      EXPECT_GT(size.y, 1.0f);
      EXPECT_GT(size.z, 1.0f);
      // The longest side is what counts, so a rock 100 wide and 130 high fails against 120 even
      // though its width fits.
      EXPECT_LE(std::max({size.x, size.y, size.z}), library.sliderMax);
      // On the ground: the base at or a little below y = 0.
      EXPECT_LE(box.min.y, 0.001f);
      // The base may sink by less than a fifth of the height: a model 50 high must start above y =
      // -10.
      EXPECT_GT(box.min.y, -0.2f * size.y);
    }
  }
}

TEST_F(RockModelsTest, RocksAreVariedAndTheSameOnEveryRun) {
  QTemporaryDir again;
  ASSERT_TRUE(again.isValid());
  Generate(again.path());
  QMap<QString, QString> shapes;  // rounded size -> rock
  for (const QString& file : Listed(QStringLiteral("rock/model/rock.inf"))) {
    const QString relative = QStringLiteral("rock/model/") + file;
    if (!QFile::exists(PathOf(relative))) continue;  // made elsewhere
    SCOPED_TRACE(file.toStdString());
    // Both paths use the same relative name, and the first file is known to exist, so a file
    // missing from the second run shows up as a difference.
    EXPECT_EQ(ReadAll(PathOf(relative)), ReadAll(again.path() + u'/' + relative));
    std::unique_ptr<Model> model = ReadModel(relative);
    ASSERT_NE(model, nullptr);
    const Point3 size = ModelBounds(*model).Size();
    // Sizes are compared in quarter units, in x, y, z order: 10.0 and 10.1 both round to 40 and
    // count as equal, while 10.2 gives 41.
    const QString key = QStringLiteral("%1 %2 %3")
                            .arg(qRound(size.x * 4))
                            .arg(qRound(size.y * 4))
                            .arg(qRound(size.z * 4));
    EXPECT_FALSE(shapes.contains(key)) << "same size as " << shapes.value(key).toStdString();
    shapes.insert(key, file);
  }
}

}  // namespace
